#pragma once

// Where each word of a text starts, keyed by the word's case-folded form; a
// word here is a maximal run of letters and numbers. It lets the clean-up
// functions skip a dictionary rule that cannot match without scanning the
// text, and try a rule only where its first word occurs. It records only the
// words a dictionary looks up.
//
// The index is exact only when case folding maps every character of the text
// one-to-one onto a character of the same UTF-16 length and of the same kind
// (letter or number, or neither); `usable()` is false otherwise and callers
// scan the whole text instead.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unicode/unistr.h>

namespace orvane {

class WordIndex {
public:
    struct Range {
        int32_t start;
        int32_t end;
    };

    // Folded words, each known by a number counted from 0 in the order the
    // words were added. Read-only use from several threads at once is safe.
    class Words {
    public:
        Words();

        // The number of `folded`, added when it is new.
        int32_t add(std::u16string_view folded);
        // The number of `folded`, or -1 when it is not here; `hash` is hashOf(folded).
        int32_t find(std::u16string_view folded, uint64_t hash) const;
        int32_t find(std::u16string_view folded) const { return find(folded, hashOf(folded)); }
        // Whether a word with this hash may be here (a bit of a filter:
        // mostly false for a word that is not).
        bool mayHold(uint64_t hash) const
        {
            const auto bit = static_cast<std::size_t>(hash >> 48);
            return ((filter_[bit / 64] >> (bit % 64)) & 1) != 0;
        }
        std::size_t size() const { return spans_.size(); }
        // Tells this set apart from every other one made by the process.
        uint64_t serial() const { return serial_; }

        // The hash of a folded word (see WordUnits::hash).
        static uint64_t hashOf(std::u16string_view folded);

    private:
        struct Slot {
            uint64_t hash = 0;
            int32_t number = -1; // -1: empty
        };

        std::u16string_view word(int32_t number) const;
        void grow();

        std::u16string text_;                              // the words one after the other
        std::vector<std::pair<uint32_t, uint32_t>> spans_; // each word's offset and length in text_
        std::vector<Slot> slots_;                          // open addressing, at most half full
        std::vector<uint64_t> filter_;                     // a bit for the top 16 bits of each hash
        uint64_t serial_;
    };

    // The words of `words`, which must outlive the index.
    WordIndex(const icu::UnicodeString& text, const Words& words);

    bool usable() const { return usable_; }
    // Whether the words of this set are the ones indexed.
    bool indexes(const Words& words) const { return serial_ == words.serial(); }
    // UTF-16 offsets in the current text, ascending, of the word numbered
    // `word` in the set.
    std::vector<int32_t> starts(int32_t word) const;
    // How many starts were ever recorded for it (some may have been replaced
    // since): a cheap upper bound of starts().size().
    std::size_t recorded(int32_t word) const;

    // Follows the replacement of each range of the text by `with`. The ranges
    // are ascending and apart, and neither letters nor numbers stand right
    // before or after any of them, so that no word is cut or joined.
    void replace(const std::vector<Range>& ranges, const icu::UnicodeString& with);

    // Whether every character of `text` folds one-to-one as described above.
    static bool foldsSimply(const icu::UnicodeString& text);
    static bool isLetterOrNumber(UChar32 c)
    {
        if (c < 0x80)
            return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (c >= 0x400 && c <= 0x481) // Cyrillic letters
            return true;
        return isOtherLetterOrNumber(c);
    }
    // The folded form of a word for which foldsSimply() holds, as starts() takes it.
    static std::u16string folded(std::u16string_view word);

private:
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

    static bool isOtherLetterOrNumber(UChar32 c);
    // Records the words of `text`, shifted by `offset`, in the current text;
    // false, recording nothing, when a character does not fold simply.
    bool addWords(const icu::UnicodeString& text, int32_t offset);
    // Where a recorded start is now; nothing when its word was replaced.
    std::optional<int32_t> current(Entry entry) const;

    const Words* words_;
    uint64_t serial_;
    // By word number. Positions are moved when they are read, so that an edit
    // costs only its own ranges.
    std::vector<std::vector<Entry>> entries_;
    std::vector<Edit> edits_;
    bool usable_ = false;
};

} // namespace orvane
