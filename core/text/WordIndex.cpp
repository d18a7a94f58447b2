#include "text/WordIndex.h"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/uniset.h>

namespace orvane {

namespace {

// The characters whose full case folding is not one character of the same
// UTF-16 length and kind ("ß" → "ss", "İ" → "i̇", U+0345 → "ι", …).
const icu::UnicodeSet& complexFolding()
{
    static const icu::UnicodeSet set = [] {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeSet changing(UNICODE_STRING_SIMPLE("[:Changes_When_Casefolded:]"), status);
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

const std::vector<int32_t> none;

} // namespace

bool WordIndex::isLetterOrNumber(UChar32 c)
{
    return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

bool WordIndex::foldsSimply(const icu::UnicodeString& text)
{
    const icu::UnicodeSet& complex = complexFolding();
    const char16_t* units = text.getBuffer();
    const int32_t length = text.length();
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U16_NEXT(units, i, length, c);
        if (c >= 0x80 && complex.contains(c))
            return false;
    }
    return true;
}

WordIndex::WordIndex(const icu::UnicodeString& text)
{
    usable_ = foldsSimply(text);
    if (usable_)
        addWords(text, 0);
}

void WordIndex::addWords(const icu::UnicodeString& text, int32_t offset)
{
    icu::UnicodeString folded(text);
    folded.foldCase();
    if (folded.length() != text.length()) {
        usable_ = false;
        return;
    }
    const char16_t* units = text.getBuffer();
    const char16_t* foldedUnits = folded.getBuffer();
    const int32_t length = text.length();
    int32_t wordStart = -1;
    for (int32_t i = 0; i <= length;) {
        const int32_t at = i;
        bool inWord = false;
        if (i < length) {
            UChar32 c;
            U16_NEXT(units, i, length, c);
            inWord = isLetterOrNumber(c);
        } else {
            ++i;
        }
        if (inWord && wordStart < 0) {
            wordStart = at;
        } else if (!inWord && wordStart >= 0) {
            const std::u16string_view key(foldedUnits + wordStart, static_cast<std::size_t>(at - wordStart));
            auto found = starts_.find(key);
            if (found == starts_.end())
                found = starts_.emplace(std::u16string(key), std::vector<int32_t>()).first;
            found->second.push_back(offset + wordStart);
            wordStart = -1;
        }
    }
}

const std::vector<int32_t>& WordIndex::starts(std::u16string_view folded) const
{
    auto found = starts_.find(folded);
    return found == starts_.end() ? none : found->second;
}

void WordIndex::replace(const std::vector<Range>& ranges, const icu::UnicodeString& with)
{
    if (!usable_ || ranges.empty())
        return;
    if (!foldsSimply(with)) {
        usable_ = false;
        starts_.clear();
        return;
    }
    // shifts[k]: how far a position after the k-th range moves.
    std::vector<int32_t> shifts(ranges.size());
    int32_t shift = 0;
    for (std::size_t k = 0; k < ranges.size(); ++k) {
        shift += with.length() - (ranges[k].end - ranges[k].start);
        shifts[k] = shift;
    }

    for (auto it = starts_.begin(); it != starts_.end();) {
        std::vector<int32_t>& positions = it->second;
        std::size_t kept = 0;
        std::size_t k = 0; // ranges that end at or before the position
        for (int32_t p : positions) {
            while (k < ranges.size() && ranges[k].end <= p)
                ++k;
            if (k < ranges.size() && ranges[k].start <= p)
                continue; // the word was inside a replaced range
            positions[kept++] = p + (k == 0 ? 0 : shifts[k - 1]);
        }
        positions.resize(kept);
        it = positions.empty() ? starts_.erase(it) : std::next(it);
    }
    // The words of the inserted text, at each range's new place.
    for (std::size_t k = 0; k < ranges.size(); ++k) {
        const int32_t newStart = ranges[k].start + (k == 0 ? 0 : shifts[k - 1]);
        addWords(with, newStart);
    }
    for (auto& [key, positions] : starts_) {
        if (!std::is_sorted(positions.begin(), positions.end()))
            std::sort(positions.begin(), positions.end());
    }
}

} // namespace orvane
