#include "core/text/WordIndex.h"

#include <algorithm>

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

} // namespace

bool WordIndex::isLetterOrNumber(UChar32 c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    if (c >= 0x400 && c <= 0x481) // Cyrillic letters
        return true;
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

bool WordIndex::foldsSimply(const icu::UnicodeString& text)
{
    // The set as a bit per code unit of the Basic Multilingual Plane.
    static const std::vector<bool> complexUnits = [] {
        std::vector<bool> bits(0x10000);
        for (UChar32 c = 0; c < 0x10000; ++c)
            bits[static_cast<std::size_t>(c)] = complexFolding().contains(c);
        return bits;
    }();
    const char16_t* units = text.getBuffer();
    const int32_t length = text.length();
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U16_NEXT(units, i, length, c);
        if (c < 0x10000 ? complexUnits[static_cast<std::size_t>(c)] : complexFolding().contains(c))
            return false;
    }
    return true;
}

WordIndex::WordIndex(const icu::UnicodeString& text)
{
    usable_ = foldsSimply(text);
    if (!usable_)
        return;
    entries_.reserve(static_cast<std::size_t>(text.length()) / 8); // about the words of a text
    addWords(text, 0);
}

void WordIndex::addWords(const icu::UnicodeString& text, int32_t offset)
{
    // Every character folds one-to-one here (see folded()).
    const char16_t* units = text.getBuffer();
    const int32_t length = text.length();
    std::u16string key;
    int32_t wordStart = -1;
    for (int32_t i = 0; i <= length;) {
        const int32_t at = i;
        UChar32 c = 0;
        bool inWord = false;
        if (i < length) {
            U16_NEXT(units, i, length, c);
            inWord = isLetterOrNumber(c);
        } else {
            ++i;
        }
        if (inWord) {
            if (wordStart < 0) {
                wordStart = at;
                key.clear();
            }
            appendFolded(key, c);
        } else if (wordStart >= 0) {
            auto found = entries_.find(std::u16string_view(key));
            if (found == entries_.end())
                found = entries_.emplace(key, std::vector<Entry>()).first;
            found->second.push_back(Entry{offset + wordStart, edits_.size()});
            wordStart = -1;
        }
    }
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

std::vector<int32_t> WordIndex::starts(std::u16string_view folded) const
{
    std::vector<int32_t> result;
    auto found = entries_.find(folded);
    if (found == entries_.end())
        return result;
    result.reserve(found->second.size());
    for (const Entry& entry : found->second) {
        if (auto start = current(entry))
            result.push_back(*start);
    }
    std::sort(result.begin(), result.end());
    return result;
}

std::size_t WordIndex::recorded(std::u16string_view folded) const
{
    auto found = entries_.find(folded);
    return found == entries_.end() ? 0 : found->second.size();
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
