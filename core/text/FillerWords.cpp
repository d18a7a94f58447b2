#include "core/text/FillerWords.h"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include "core/text/WordIndex.h"

namespace orvane {

namespace {

// The case-folded form of a character that folds one-to-one, or -1 for any
// other character.
UChar32 simplyFolded(UChar32 c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? c + 0x20 : c;
    if (c >= 0x400 && c < 0x460) // basic Cyrillic: Ѐ…Џ, А…Я, а…џ
        return c < 0x410 ? c + 0x50 : c < 0x430 ? c + 0x20 : c;
    if (c >= 0x10000 || !WordIndex::foldsSimply(icu::UnicodeString(c)))
        return -1;
    return u_foldCase(c, U_FOLD_CASE_DEFAULT);
}

// The number written at `at` (digits only), moving `at` past it; -1 without one.
int32_t number(std::u16string_view text, std::size_t& at)
{
    int32_t value = -1;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        value = (value < 0 ? 0 : value) * 10 + (text[at] - u'0');
        if (value > 1000)
            return -1;
    }
    return value;
}

} // namespace

std::optional<FillerWords> FillerWords::parse(const std::vector<std::u16string_view>& fragments)
{
    FillerWords words;
    for (std::u16string_view fragment : fragments) {
        Filler filler;
        const auto length = static_cast<int32_t>(fragment.size());
        for (int32_t i = 0; i < length;) {
            UChar32 c;
            U16_NEXT(fragment.data(), i, length, c);
            const UChar32 letter = simplyFolded(c);
            if (letter < 0 || !WordIndex::isLetterOrNumber(c))
                return std::nullopt;
            Run run{letter, 1, false};
            auto at = static_cast<std::size_t>(i);
            if (at < fragment.size() && fragment[at] == u'+') {
                run.more = true;
                ++at;
            } else if (at < fragment.size() && fragment[at] == u'{') {
                ++at;
                run.least = number(fragment, at);
                if (run.least < 1 || at >= fragment.size())
                    return std::nullopt;
                if (fragment[at] == u',') {
                    run.more = true;
                    ++at;
                }
                if (at >= fragment.size() || fragment[at] != u'}')
                    return std::nullopt;
                ++at;
            }
            i = static_cast<int32_t>(at);
            // Runs of one letter in a row are one run.
            if (!filler.empty() && filler.back().letter == run.letter) {
                filler.back().least += run.least;
                filler.back().more = filler.back().more || run.more;
            } else {
                filler.push_back(run);
            }
        }
        if (filler.empty())
            return std::nullopt;
        words.fillers_.push_back(std::move(filler));
    }
    words.mayStart_.resize(0x500);
    for (char16_t unit = 0; unit < words.mayStart_.size(); ++unit) {
        const UChar32 folded = simplyFolded(unit);
        words.mayStart_[unit] = WordIndex::isLetterOrNumber(unit) && (folded < 0 || words.startsAFiller(folded));
    }
    return words;
}

bool FillerWords::matches(const Filler& filler, std::u16string_view word)
{
    const auto length = static_cast<int32_t>(word.size());
    std::size_t run = 0;
    int32_t count = 0;
    const auto fits = [&] {
        const Run& r = filler[run];
        return count >= r.least && (r.more || count == r.least);
    };
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U16_NEXT(word.data(), i, length, c);
        const UChar32 letter = simplyFolded(c);
        if (count > 0 && letter == filler[run].letter) {
            ++count;
            continue;
        }
        if (count > 0) {
            if (!fits())
                return false;
            ++run;
        }
        if (run >= filler.size() || letter != filler[run].letter)
            return false;
        count = 1;
    }
    return count > 0 && run + 1 == filler.size() && fits();
}

bool FillerWords::startsAFiller(UChar32 folded) const
{
    return std::any_of(fillers_.begin(), fillers_.end(), [&](const Filler& f) { return f.front().letter == folded; });
}

bool FillerWords::mayBe(std::u16string_view word) const
{
    const auto length = static_cast<int32_t>(word.size());
    if (length == 0)
        return false;
    // A word whose first letter no filler starts with is none of them.
    int32_t i = 0;
    UChar32 first;
    U16_NEXT(word.data(), i, length, first);
    first = simplyFolded(first);
    if (first < 0)
        return true;
    if (!startsAFiller(first))
        return false;
    while (i < length) {
        UChar32 c;
        U16_NEXT(word.data(), i, length, c);
        if (simplyFolded(c) < 0)
            return true;
    }
    for (const Filler& filler : fillers_) {
        if (matches(filler, word))
            return true;
    }
    return false;
}

std::optional<int32_t> FillerWords::next(std::u16string_view text, int32_t from) const
{
    const char16_t* units = text.data();
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t at = from; at < length; ++at) {
        // Most code units are told apart at once; a trail surrogate never
        // starts a word.
        const char16_t unit = units[at];
        if (unit < mayStart_.size() ? !mayStart_[unit] : U16_IS_TRAIL(unit))
            continue;
        int32_t end = at;
        UChar32 c;
        U16_NEXT(units, end, length, c);
        if (!WordIndex::isLetterOrNumber(c))
            continue;
        if (at > 0) {
            int32_t before = at;
            UChar32 previous;
            U16_PREV(units, 0, before, previous);
            if (WordIndex::isLetterOrNumber(previous))
                continue;
        }
        while (end < length) {
            int32_t after = end;
            U16_NEXT(units, after, length, c);
            if (!WordIndex::isLetterOrNumber(c))
                break;
            end = after;
        }
        if (mayBe(text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(end - at))))
            return at;
        at = end - 1;
    }
    return std::nullopt;
}

} // namespace orvane
