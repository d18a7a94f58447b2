#include "core/text/WordIndex.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>

#include <unicode/uchar.h>
#include <unicode/uniset.h>

namespace orvane {

namespace {

// The characters whose full case folding is not one character of the same
// UTF-16 length and kind ("ß" → "ss", "İ" → "i̇", U+0345 → "ι", "ΐ" → "ΐ", …).
const icu::UnicodeSet& complexFolding()
{
    static const icu::UnicodeSet set = [] {
        UErrorCode status = U_ZERO_ERROR;
        // Changes_When_Casefolded looks at the decomposed form, which leaves
        // out characters such as "ΐ"; those that change when case mapped
        // hold them.
        icu::UnicodeSet changing(
            UNICODE_STRING_SIMPLE("[[:Changes_When_Casefolded:][:Changes_When_Casemapped:]]"), status);
        icu::UnicodeSet complex;
        for (int32_t r = 0; U_SUCCESS(status) && r < changing.getRangeCount(); ++r) {
            for (UChar32 c = changing.getRangeStart(r); c <= changing.getRangeEnd(r); ++c) {
                icu::UnicodeString folded(c);
                folded.foldCase();
                const UChar32 f = folded.char32At(0);
                if (folded.countChar32() != 1 || U16_LENGTH(f) != U16_LENGTH(c)
                    || WordIndex::isLetterOrNumber(f) != WordIndex::isLetterOrNumber(c))
                    complex.add(c);
            }
        }
        if (U_FAILURE(status))
            complex.add(0, 0x10FFFF); // cannot tell: treat every text as complex
        complex.freeze();
        return complex;
    }();
    return set;
}

// What reading a text needs of each code unit of the Basic Multilingual
// Plane, looked up without a branch: its kind and its case-folded form.
constexpr uint8_t wordUnit = 1;      // a letter or number
constexpr uint8_t complexUnit = 2;   // a character of complexFolding()
constexpr uint8_t surrogateUnit = 4; // half of a code point, or an unpaired surrogate

struct UnitTable {
    std::array<uint8_t, 0x10000> kinds;
    std::array<char16_t, 0x10000> folded; // for the units of no other kind than wordUnit
};

const UnitTable& unitTable()
{
    static const std::unique_ptr<const UnitTable> table = [] {
        auto made = std::make_unique<UnitTable>();
        for (UChar32 c = 0; c < 0x10000; ++c) {
            const auto unit = static_cast<std::size_t>(c);
            made->folded[unit] = static_cast<char16_t>(c);
            if (U16_IS_SURROGATE(c)) {
                made->kinds[unit] = surrogateUnit;
            } else if (complexFolding().contains(c)) {
                made->kinds[unit] = complexUnit;
            } else {
                made->kinds[unit] = WordIndex::isLetterOrNumber(c) ? wordUnit : 0;
                made->folded[unit] = static_cast<char16_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
            }
        }
        return made;
    }();
    return *table;
}

bool foldsComplexly(UChar32 c)
{
    return c < 0x10000 ? (unitTable().kinds[static_cast<std::size_t>(c)] & complexUnit) != 0
                       : complexFolding().contains(c);
}

std::atomic<uint64_t> lastSerial{0};

} // namespace

bool WordIndex::isOtherLetterOrNumber(UChar32 c)
{
    return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

void WordIndex::appendFolded(std::u16string& key, UChar32 c)
{
    UChar32 f;
    if (c < 0x80)
        f = c >= u'A' && c <= u'Z' ? c + 0x20 : c;
    else if (c >= 0x400 && c < 0x460) // basic Cyrillic: Ѐ…Џ, А…Я, а…џ
        f = c < 0x410 ? c + 0x50 : c < 0x430 ? c + 0x20 : c;
    else
        f = u_foldCase(c, U_FOLD_CASE_DEFAULT);
    if (U_IS_BMP(f)) {
        key += static_cast<char16_t>(f);
    } else {
        key += U16_LEAD(f);
        key += U16_TRAIL(f);
    }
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
        appendFolded(key, c);
    }
    return key;
}

WordIndex::Words::Words()
    : slots_(16)
    , filter_(1024)
    , serial_(++lastSerial)
{
}

uint64_t WordIndex::Words::hashOf(std::u16string_view folded)
{
    uint64_t hash = emptyHash;
    for (char16_t unit : folded)
        hash = hashed(hash, unit);
    return hash;
}

std::u16string_view WordIndex::Words::word(int32_t number) const
{
    const auto [offset, length] = spans_[static_cast<std::size_t>(number)];
    return std::u16string_view(text_).substr(offset, length);
}

int32_t WordIndex::Words::find(std::u16string_view folded, uint64_t hash) const
{
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.number < 0)
            return -1;
        if (slot.hash == hash && word(slot.number) == folded)
            return slot.number;
    }
}

int32_t WordIndex::Words::add(std::u16string_view folded)
{
    const uint64_t hash = hashOf(folded);
    if (const int32_t known = find(folded, hash); known >= 0)
        return known;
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
    filter_[(hash >> 48) / 64] |= 1ULL << ((hash >> 48) % 64);
    return number;
}

void WordIndex::Words::grow()
{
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
        if (foldsComplexly(c))
            return false;
    }
    return true;
}

WordIndex::WordIndex(const icu::UnicodeString& text)
    : own_(std::make_unique<Words>())
    , words_(own_.get())
    , serial_(own_->serial())
{
    usable_ = addWords(text, 0);
    if (!usable_)
        entries_.clear();
}

WordIndex::WordIndex(const icu::UnicodeString& text, const Words& words)
    : words_(&words)
    , serial_(words.serial())
    , entries_(words.size())
{
    usable_ = addWords(text, 0);
    if (!usable_)
        entries_.clear();
}

bool WordIndex::addWords(const icu::UnicodeString& text, int32_t offset)
{
    // Every character folds one-to-one here (see folded()) until one that
    // does not ends the reading. A word is hashed as it is read and folded
    // into a key only when its hash is known. Runs of plain units inside and
    // between words are read by the table alone.
    const UnitTable& table = unitTable();
    const char16_t* units = text.getBuffer();
    const int32_t length = text.length();
    bool inWord = false;
    int32_t wordStart = 0;
    uint64_t hash = Words::emptyHash;
    const auto endWord = [&](int32_t end) {
        if (own_ || words_->mayHold(hash)) {
            record(std::u16string_view(units + wordStart, static_cast<std::size_t>(end - wordStart)), hash,
                offset + wordStart);
        }
        inWord = false;
    };
    for (int32_t i = 0; i < length;) {
        if (inWord) {
            for (; i < length && table.kinds[units[i]] == wordUnit; ++i)
                hash = Words::hashed(hash, table.folded[units[i]]);
        } else {
            while (i < length && table.kinds[units[i]] == 0)
                ++i;
        }
        if (i >= length)
            break;
        const uint8_t kind = table.kinds[units[i]];
        if (kind == wordUnit) {
            wordStart = i;
            hash = Words::emptyHash;
            inWord = true;
            continue;
        }
        if (kind == 0) {
            endWord(i);
            continue;
        }
        // A surrogate, or a character that may not fold one-to-one.
        int32_t next = i;
        UChar32 c;
        U16_NEXT(units, next, length, c);
        if (foldsComplexly(c))
            return false;
        if (!isLetterOrNumber(c)) {
            if (inWord)
                endWord(i);
        } else {
            if (!inWord) {
                wordStart = i;
                hash = Words::emptyHash;
                inWord = true;
            }
            const UChar32 f = u_foldCase(c, U_FOLD_CASE_DEFAULT);
            hash = U_IS_BMP(f) ? Words::hashed(hash, static_cast<char16_t>(f))
                               : Words::hashed(Words::hashed(hash, U16_LEAD(f)), U16_TRAIL(f));
        }
        i = next;
    }
    if (inWord)
        endWord(length);
    return true;
}

void WordIndex::record(std::u16string_view word, uint64_t hash, int32_t start)
{
    int32_t number = -1;
    if (words_->mayHold(hash)) {
        key_.clear();
        const auto length = static_cast<int32_t>(word.size());
        for (int32_t i = 0; i < length;) {
            UChar32 c;
            U16_NEXT(word.data(), i, length, c);
            appendFolded(key_, c);
        }
        number = words_->find(key_, hash);
    }
    if (number < 0 && own_)
        number = own_->add(folded(word));
    if (number < 0)
        return;
    if (static_cast<std::size_t>(number) >= entries_.size())
        entries_.resize(static_cast<std::size_t>(number) + 1);
    entries_[static_cast<std::size_t>(number)].push_back(Entry{start, edits_.size()});
}

std::optional<int32_t> WordIndex::current(Entry entry) const
{
    int32_t start = entry.start;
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
    std::sort(result.begin(), result.end());
    return result;
}

std::size_t WordIndex::recorded(int32_t word) const
{
    if (word < 0 || static_cast<std::size_t>(word) >= entries_.size())
        return 0;
    return entries_[static_cast<std::size_t>(word)].size();
}

std::vector<int32_t> WordIndex::starts(std::u16string_view folded) const
{
    return starts(words_->find(folded));
}

std::size_t WordIndex::recorded(std::u16string_view folded) const
{
    return recorded(words_->find(folded));
}

void WordIndex::replace(const std::vector<Range>& ranges, const icu::UnicodeString& with)
{
    if (!usable_ || ranges.empty())
        return;
    if (!foldsSimply(with)) {
        usable_ = false;
        entries_.clear();
        edits_.clear();
        return;
    }
    Edit edit{ranges, std::vector<int32_t>(ranges.size())};
    int32_t shift = 0;
    for (std::size_t k = 0; k < ranges.size(); ++k) {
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
