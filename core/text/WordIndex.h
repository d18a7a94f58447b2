#pragma once

// Where each word of a text starts, keyed by the word's case-folded form; a
// word here is a maximal run of letters and numbers. It lets the clean-up
// functions skip a dictionary rule that cannot match without scanning the
// text, and try a rule only where its first word occurs.
//
// The index is exact only when case folding maps every character of the text
// one-to-one onto a character of the same UTF-16 length and of the same kind
// (letter or number, or neither); `usable()` is false otherwise and callers
// scan the whole text instead.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <unicode/unistr.h>

namespace orvane {

class WordIndex {
public:
    struct Range {
        int32_t start;
        int32_t end;
    };

    explicit WordIndex(const icu::UnicodeString& text);

    bool usable() const { return usable_; }
    // UTF-16 offsets in the current text, ascending, of the words whose folded
    // form is `folded`.
    std::vector<int32_t> starts(std::u16string_view folded) const;
    // How many starts were ever recorded for `folded` (some may have been
    // replaced since): a cheap upper bound of starts().size().
    std::size_t recorded(std::u16string_view folded) const;

    // Follows the replacement of each range of the text by `with`. The ranges
    // are ascending and apart, and neither letters nor numbers stand right
    // before or after any of them, so that no word is cut or joined.
    void replace(const std::vector<Range>& ranges, const icu::UnicodeString& with);

    // Whether every character of `text` folds one-to-one as described above.
    static bool foldsSimply(const icu::UnicodeString& text);
    static bool isLetterOrNumber(UChar32 c);
    // The folded form of a word for which foldsSimply() holds, as starts() takes it.
    static std::u16string folded(std::u16string_view word);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view key) const { return std::hash<std::u16string_view>{}(key); }
    };

    // A word's start as recorded: in the text as it was after `edits` edits.
    struct Entry {
        int32_t start;
        std::size_t edits;
    };
    // One replace(): positions after the k-th range move by shifts[k].
    struct Edit {
        std::vector<Range> ranges;
        std::vector<int32_t> shifts;
    };

    static void appendFolded(std::u16string& key, UChar32 c);
    // Records the words of `text`, shifted by `offset`, in the current text.
    void addWords(const icu::UnicodeString& text, int32_t offset);
    // Where a recorded start is now; nothing when its word was replaced.
    std::optional<int32_t> current(Entry entry) const;

    // Positions are moved when they are read, so that an edit costs only its own ranges.
    std::unordered_map<std::u16string, std::vector<Entry>, Hash, std::equal_to<>> entries_;
    std::vector<Edit> edits_;
    bool usable_ = false;
};

} // namespace orvane
