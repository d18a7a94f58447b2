#pragma once

// The words that filler sounds are made of ("эм+", "hmm+", "м{3,}"), to find
// where a filler may stand without trying a regular expression at every word.
// A filler is a sequence of letters, each written once or followed by "+" or
// "{n,}", matched case-insensitively as a whole word: a run of letters and
// numbers that nothing of the kind precedes or follows.
//
// The answers err only on the safe side: a word that one of the fillers
// matches is always reported; a word with a character that case folding does
// not map one-to-one is reported too, since only the full pattern can tell.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <unicode/umachine.h>

namespace orvane {

class FillerWords {
public:
    // Nothing when a fragment holds anything else than the letters and
    // repetitions described above.
    static std::optional<FillerWords> parse(const std::vector<std::u16string_view>& fragments);

    // Whether `word`, a whole run of letters and numbers, may be one of the fillers.
    bool mayBe(std::u16string_view word) const;
    // The first place at or after `from` where a word starts that may be one
    // of the fillers.
    std::optional<int32_t> next(std::u16string_view text, int32_t from) const;

    bool operator==(const FillerWords&) const = default;

private:
    // `least` or more of one folded letter (exactly `least` unless `more`).
    struct Run {
        UChar32 letter;
        int32_t least;
        bool more;
        bool operator==(const Run&) const = default;
    };
    using Filler = std::vector<Run>;

    static bool matches(const Filler& filler, std::u16string_view word);
    bool startsAFiller(UChar32 folded) const;

    std::vector<Filler> fillers_;
    // By code unit below U+0500 (Latin and Cyrillic): whether a word may
    // start with it and be a filler. Units above are looked at one by one.
    std::vector<uint8_t> mayStart_;
};

} // namespace orvane
