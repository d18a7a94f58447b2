#include "core/text/FillerWords.h"

#include <algorithm>

#include <unicode/utf16.h>

#include "core/text/CodeUnits.h"
#include "core/text/WordIndex.h"

namespace orvane {

namespace {

using CodeUnits::simplyFolded;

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

// Bits of FillerWords::units_.
constexpr uint8_t mayStartAFiller = 1; // a word that starts with the unit may be a filler (or needs a look)
constexpr uint8_t mayEndAWord = 2;     // the unit may be other than a letter or number (or needs a look)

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
        for (const Run& run : filler) {
            if (std::find(words.letters_.begin(), words.letters_.end(), run.letter) == words.letters_.end())
                words.letters_.push_back(run.letter);
        }
        words.fillers_.push_back(std::move(filler));
    }
    // Below U+0500 (Latin and Cyrillic) the first letters are told exactly;
    // above, every letter, number and surrogate needs a look.
    words.units_.resize(0x10000);
    for (UChar32 unit = 0; unit < 0x10000; ++unit) {
        const bool surrogate = U16_IS_SURROGATE(unit);
        const bool wordUnit = !surrogate && WordIndex::isLetterOrNumber(unit);
        bool mayStart = wordUnit || U16_IS_LEAD(unit);
        if (unit < 0x500 && wordUnit) {
            const UChar32 folded = simplyFolded(unit);
            mayStart = folded < 0 || words.startsAFiller(folded);
        }
        words.units_[static_cast<std::size_t>(unit)]
            = static_cast<uint8_t>((mayStart ? mayStartAFiller : 0) | (wordUnit ? 0 : mayEndAWord));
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

FillerWords::Verdict FillerWords::verdict(std::u16string_view word) const
{
    const auto length = static_cast<int32_t>(word.size());
    if (length == 0)
        return Verdict::no;
    // A character that folds one-to-one into a letter of no filler rules the
    // word out, whatever the others are; so does a first letter no filler
    // starts with. Otherwise a character that does not fold one-to-one
    // leaves the answer to the full pattern.
    int32_t i = 0;
    UChar32 first;
    U16_NEXT(word.data(), i, length, first);
    first = simplyFolded(first);
    if (first >= 0 && !startsAFiller(first))
        return Verdict::no;
    bool simple = first >= 0;
    while (i < length) {
        UChar32 c;
        U16_NEXT(word.data(), i, length, c);
        const UChar32 folded = simplyFolded(c);
        if (folded < 0)
            simple = false;
        else if (std::find(letters_.begin(), letters_.end(), folded) == letters_.end())
            return Verdict::no;
    }
    if (!simple)
        return Verdict::unknown;
    for (const Filler& filler : fillers_) {
        if (filler.front().letter == first && matches(filler, word))
            return Verdict::yes;
    }
    return Verdict::no;
}

bool FillerWords::mayBe(std::u16string_view word) const
{
    return verdict(word) != Verdict::no;
}

bool FillerWords::is(std::u16string_view word) const
{
    return verdict(word) == Verdict::yes;
}

std::optional<FillerWords::Word> FillerWords::nextWord(std::u16string_view text, int32_t from) const
{
    const char16_t* units = text.data();
    const auto length = static_cast<int32_t>(text.size());
    const uint8_t* kinds = units_.data();
    uint8_t before = from > 0 && from <= length ? kinds[units[from - 1]] : mayEndAWord;
    for (int32_t at = from; at < length; ++at) {
        // Most units are passed over here: those that start no filler, and
        // those right after a letter or number. A trail surrogate never
        // starts a word.
        const uint8_t kind = kinds[units[at]];
        const bool candidate = (kind & mayStartAFiller) & (before >> 1);
        before = kind;
        if (!candidate)
            continue;
        int32_t end = at;
        UChar32 c;
        U16_NEXT(units, end, length, c);
        if (!WordIndex::isLetterOrNumber(c))
            continue;
        if (at > 0) {
            int32_t previous = at;
            UChar32 p;
            U16_PREV(units, 0, previous, p);
            if (WordIndex::isLetterOrNumber(p))
                continue;
        }
        while (end < length) {
            int32_t after = end;
            U16_NEXT(units, after, length, c);
            if (!WordIndex::isLetterOrNumber(c))
                break;
            end = after;
        }
        const Verdict found = verdict(text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(end - at)));
        if (found != Verdict::no)
            return Word{at, end, found == Verdict::yes};
        // The rest of the word starts nothing.
        at = end - 1;
        before = kinds[units[at]];
    }
    return std::nullopt;
}

} // namespace orvane
