/*
 * Case-folds words and keeps a set of folded words in an open-addressed table, with a 65536-bit
 * filter over the top 16 bits of each hash. WordIndex reads a text once and records, for each word
 * found in the set, its start and how many edits had been made by then. replace() only logs each
 * edit's ranges and cumulative shifts. starts() replays the later edits to turn recorded starts
 * into current ones.
 */
#include "core/text/WordIndex.h"

#include <algorithm>
#include <array>
#include <atomic>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "core/text/CodeUnits.h"
#include "core/text/WordUnits.h"

namespace orvane {

namespace {

// Prefix-incremented per set, so serials start at 1. Being atomic, sets built on different threads
// still get distinct serials.
std::atomic<uint64_t> lastSerial{0};

} // namespace

bool WordIndex::isOtherLetterOrNumber(UChar32 c)
{
    return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

std::u16string WordIndex::folded(std::u16string_view word)
{
    // Every character folds one-to-one here, so folding each code point on
    // its own gives the word's full case folding.
    std::u16string key;
    key.reserve(word.size());
    const auto length = static_cast<int32_t>(word.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U16_NEXT(word.data(), i, length, c);
        // A negative result falls back to ICU's single code point folding.
        const UChar32 simple = CodeUnits::simplyFolded(c);
        const UChar32 f = simple >= 0 ? simple : u_foldCase(c, U_FOLD_CASE_DEFAULT);
        // A supplementary result is written back as a surrogate pair.
        if (U_IS_BMP(f)) {
            key += static_cast<char16_t>(f);
        } else {
            key += U16_LEAD(f);
            key += U16_TRAIL(f);
        }
    }
    return key;
}

// 16 slots keeps the size a power of two, which the probe masks need; 1024 words of 64 bits give
// one bit for each value of a hash's top 16 bits.
WordIndex::Words::Words()
    : slots_(16)
    , filter_(1024)
    , serial_(++lastSerial)
{
}

uint64_t WordIndex::Words::hashOf(std::u16string_view folded)
{
    // The hash reads past the word: most words are copied on the stack for it.
    constexpr std::size_t shortWord = 56;
    // The length passed to the hash is the word's own, so the zero padding is only there to be
    // read, not hashed as part of the word.
    if (folded.size() <= shortWord) {
        std::array<char16_t, shortWord + WordUnits::padding> padded{};
        std::copy(folded.begin(), folded.end(), padded.begin());
        return WordUnits::hash(padded.data(), folded.size());
    }
    std::u16string padded(folded);
    padded.append(WordUnits::padding, u'\0');
    return WordUnits::hash(padded.data(), folded.size());
}

std::u16string_view WordIndex::Words::word(int32_t number) const
{
    const auto [offset, length] = spans_[static_cast<std::size_t>(number)];
    return std::u16string_view(text_).substr(offset, length);
}

int32_t WordIndex::Words::find(std::u16string_view folded, uint64_t hash) const
{
    const std::size_t mask = slots_.size() - 1;
    // Linear probing. It always reaches an empty slot, because add() keeps the table at most half
    // full.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.number < 0)
            return -1;
        // Comparing hashes first skips most string comparisons.
        if (slot.hash == hash && word(slot.number) == folded)
            return slot.number;
    }
}

int32_t WordIndex::Words::add(std::u16string_view folded)
{
    const uint64_t hash = hashOf(folded);
    if (const int32_t known = find(folded, hash); known >= 0)
        return known;
    // With 16 slots, the 9th word gives (8+1)*2 = 18 > 16 and doubles the table, so at most 8
    // words share 16 slots.
    if ((spans_.size() + 1) * 2 > slots_.size())
        grow();
    const auto number = static_cast<int32_t>(spans_.size());
    spans_.emplace_back(static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(folded.size()));
    text_.append(folded);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].number >= 0)
        i = (i + 1) & mask;
    slots_[i] = Slot{hash, number};
    // Bits are only ever set, since words are never removed.
    filter_[(hash >> 48) / 64] |= 1ULL << ((hash >> 48) % 64);
    return number;
}

void WordIndex::Words::grow()
{
    // Rehashes from the stored hashes, so no word is hashed again.
    std::vector<Slot> slots(slots_.size() * 2);
    const std::size_t mask = slots.size() - 1;
    for (const Slot& slot : slots_) {
        if (slot.number < 0)
            continue;
        std::size_t i = slot.hash & mask;
        while (slots[i].number >= 0)
            i = (i + 1) & mask;
        slots[i] = slot;
    }
    slots_ = std::move(slots);
}

bool WordIndex::foldsSimply(const icu::UnicodeString& text)
{
    const char16_t* units = text.getBuffer();
    const int32_t length = text.length();
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U16_NEXT(units, i, length, c);
        if (CodeUnits::foldsComplexly(c))
            return false;
    }
    return true;
}

WordIndex::WordIndex(const icu::UnicodeString& text, const Words& words)
    : words_(&words)
    , serial_(words.serial())
    , entries_(words.size())
{
    // On failure nothing stays recorded, and every later replace() returns at once.
    usable_ = addWords(text, 0);
    if (!usable_)
        entries_.clear();
}

bool WordIndex::addWords(const icu::UnicodeString& text, int32_t offset)
{
    // The text is read whole first: a bit for each unit of a word, and its
    // folded units, where each word then is hashed and looked up. A word ends
    // where the bits change, found a block of 64 units at a time.
    thread_local WordUnits::Marks marks;
    // The marks are thread_local, so repeated reads on one thread reuse their buffers.
    if (!WordUnits::read(std::u16string_view(text.getBuffer(), static_cast<std::size_t>(text.length())),
            fastestPath(), marks))
        return false;
    const char16_t* folded = marks.folded.data();
    const Words& known = *words_;
    const auto endWord = [&](int32_t start, int32_t end) {
        const auto length = static_cast<std::size_t>(end - start);
        const uint64_t hash = WordUnits::hash(folded + start, length);
        // The filter check avoids a probe for most words that are not in the set.
        if (!known.mayHold(hash))
            return;
        const int32_t number = known.find(std::u16string_view(folded + start, length), hash);
        if (number < 0)
            return;
        // The set may have grown since construction, so entries_ grows on demand.
        if (static_cast<std::size_t>(number) >= entries_.size())
            entries_.resize(static_cast<std::size_t>(number) + 1);
        // edits_.size() includes an edit that replace() has just pushed, so starts of inserted
        // text are never shifted again by their own edit.
        entries_[static_cast<std::size_t>(number)].push_back(Entry{offset + start, edits_.size()});
    };
    bool inWord = false;
    int32_t start = 0;
    uint64_t before = 0; // the last bit of the block before
    for (std::size_t b = 0; b < marks.words.size(); ++b) {
        const uint64_t words = marks.words[b];
        // A set bit marks where the word bits change, meaning a word starts or ends. For example,
        // words = 0b111000 with before = 0 gives edges at 3 and 6: a word over units 3 to 5.
        for (uint64_t edges = words ^ ((words << 1) | before); edges != 0; edges &= edges - 1) {
            const auto at = static_cast<int32_t>(b * 64) + __builtin_ctzll(edges);
            if (inWord)
                endWord(start, at);
            start = at;
            inWord = !inWord;
        }
        // Carries the top bit so that a word crossing a 64-unit block is not split.
        before = words >> 63;
    }
    if (inWord)
        endWord(start, text.length());
    return true;
}

std::optional<int32_t> WordIndex::current(Entry entry) const
{
    int32_t start = entry.start;
    // Each edit recorded after the entry moves it in turn. For example, ranges [2,5) and [10,12)
    // replaced by one unit give shifts -2 and -3. A start of 7 finds [10,12), which begins after
    // it, and becomes 7 - 2 = 5. A start of 3 lies in [2,5) and is gone.
    for (std::size_t e = entry.edits; e < edits_.size(); ++e) {
        const Edit& edit = edits_[e];
        // The first range that ends after the start.
        auto k = std::upper_bound(
            edit.ranges.begin(), edit.ranges.end(), start, [](int32_t p, const Range& r) { return p < r.end; });
        if (k != edit.ranges.end() && k->start <= start)
            return std::nullopt; // the word was inside a replaced range
        if (k != edit.ranges.begin())
            start += edit.shifts[static_cast<std::size_t>(k - edit.ranges.begin()) - 1];
    }
    return start;
}

std::vector<int32_t> WordIndex::starts(int32_t word) const
{
    std::vector<int32_t> result;
    if (word < 0 || static_cast<std::size_t>(word) >= entries_.size())
        return result;
    const std::vector<Entry>& entries = entries_[static_cast<std::size_t>(word)];
    result.reserve(entries.size());
    for (const Entry& entry : entries) {
        if (auto start = current(entry))
            result.push_back(*start);
    }
    // Starts of inserted words are appended after older ones, so the result needs sorting.
    std::sort(result.begin(), result.end());
    return result;
}

std::size_t WordIndex::recorded(int32_t word) const
{
    if (word < 0 || static_cast<std::size_t>(word) >= entries_.size())
        return 0;
    return entries_[static_cast<std::size_t>(word)].size();
}

void WordIndex::replace(const std::vector<Range>& ranges, const icu::UnicodeString& with)
{
    if (!usable_ || ranges.empty())
        return;
    // One such insertion abandons the whole index, because later positions could no longer be
    // trusted.
    if (!foldsSimply(with)) {
        usable_ = false;
        entries_.clear();
        edits_.clear();
        return;
    }
    Edit edit{ranges, std::vector<int32_t>(ranges.size())};
    int32_t shift = 0;
    for (std::size_t k = 0; k < ranges.size(); ++k) {
        // Shifts are cumulative: each range adds the inserted length minus its own.
        shift += with.length() - (ranges[k].end - ranges[k].start);
        edit.shifts[k] = shift;
    }
    edits_.push_back(std::move(edit));
    // The words of the inserted text, at each range's new place.
    const Edit& added = edits_.back();
    for (std::size_t k = 0; k < ranges.size(); ++k)
        addWords(with, ranges[k].start + (k == 0 ? 0 : added.shifts[k - 1]));
}

} // namespace orvane
