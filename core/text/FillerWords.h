#pragma once

// The words that filler sounds are made of ("эм+", "hmm+", "м{3,}"), to find
// where a filler may stand without trying a regular expression at every word.
// A filler is a sequence of letters, each written once or followed by "+" or
// "{n,}", matched case-insensitively as a whole word: a run of letters and
// numbers that nothing of the kind precedes or follows.
//
// The answers err only on the safe side: a word that one of the fillers
// matches is always reported; a word with a character that case folding does
// not map one-to-one is reported too, since only the full pattern can tell,
// unless another of its characters is in none of the fillers.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <unicode/umachine.h>

#include "core/text/VectorPath.h"

namespace orvane {

class FillerWords {
public:
    // Nothing when a fragment holds anything else than the letters and
    // repetitions described above.
    static std::optional<FillerWords> parse(const std::vector<std::u16string_view>& fragments);

    // Whether `word`, a whole run of letters and numbers, may be one of the fillers.
    bool mayBe(std::u16string_view word) const;
    // Whether it certainly is one: it folds one-to-one and one of them matches it.
    bool is(std::u16string_view word) const;

    // A whole word that may be one of the fillers.
    struct Word {
        int32_t start;
        int32_t end;
        bool certain; // is() holds
        bool operator==(const Word&) const = default;
    };
    // The first such word that starts at or after `from`.
    std::optional<Word> nextWord(std::u16string_view text, int32_t from) const
    {
        return nextWord(text, from, fastestPath());
    }
    // The same, read by the given path.
    std::optional<Word> nextWord(std::u16string_view text, int32_t from, VectorPath path) const;

    bool operator==(const FillerWords&) const = default;

    // The letters of the fillers that are plain units (see PlainUnits.h), a
    // bit each in two groups of eight, by the low and the high half of a
    // plain unit as a byte; the last four bits of the second group tell
    // letters and numbers. For telling blocks of plain text without the table.
    struct PlainLetters {
        static constexpr std::size_t letterCount = 12;
        static constexpr uint8_t wordBits = 0xF0; // of the second group

        std::array<uint8_t, 32> low{};   // 16 by group
        std::array<uint8_t, 32> high{};  // 16 by group
        std::array<uint8_t, 2> starts{}; // the bits of first letters, by group
        bool usable = false;
        bool operator==(const PlainLetters&) const = default;
    };

private:
    // `least` or more of one folded letter (exactly `least` unless `more`).
    struct Run {
        UChar32 letter;
        int32_t least;
        bool more;
        bool operator==(const Run&) const = default;
    };
    using Filler = std::vector<Run>;

    enum class Verdict { no, yes, unknown };

    static bool matches(const Filler& filler, std::u16string_view word);
    bool startsAFiller(UChar32 folded) const;
    Verdict verdict(std::u16string_view word) const;
    // The word at `at`, a unit that may start one, when it may be a filler;
    // otherwise where to look on from.
    std::optional<Word> wordAt(std::u16string_view text, int32_t at, int32_t& resume) const;

    std::vector<Filler> fillers_;
    std::vector<UChar32> letters_; // every folded letter of the fillers
    // By code unit: bits of what a unit may be (see FillerWords.cpp), so that
    // most units are passed over without a branch.
    std::vector<uint8_t> units_;
    PlainLetters plain_;
};

} // namespace orvane
