/*
 * Unicode operations on UTF-8 text built on ICU: trimming, casing, case- and diacritic-insensitive
 * keys and searches, grapheme and word counts, UTF-16 conversion, UTF-8 validation and repair, and
 * Russian plural forms. Most functions convert to an ICU UnicodeString and back. Trimming, word
 * counting, validation and repair walk the UTF-8 bytes directly with U8_NEXT, which yields a
 * negative code point for an ill-formed sequence. searchKey is the shared key: equalsInsensitive
 * and containsInsensitive compare whole keys, while findInsensitive and findAllInsensitive key the
 * haystack one code point at a time, so that a match found in the key maps back to byte offsets in
 * the original text.
 */
#include "core/common/TextServices.h"

#include "core/common/CharacterBreaks.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace orvane::TextServices {

namespace {

icu::UnicodeString fromUtf8(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Returns a view into text, not a copy. begin moves past each leading code point the predicate
// accepts, and end moves back past each trailing one. An ill-formed byte sequence counts as not
// trimmed, so it stops either scan.
template <typename Predicate>
std::string_view trimWith(std::string_view text, Predicate isTrimmed)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0 || !isTrimmed(c)) {
            begin = static_cast<std::size_t>(start);
            break;
        }
        begin = static_cast<std::size_t>(i);
    }
    int32_t j = length;
    // The backward scan stops at begin, so a text that is trimmed entirely, where begin has
    // reached the end, yields an empty view.
    while (j > static_cast<int32_t>(begin)) {
        int32_t stop = j;
        UChar32 c;
        U8_PREV(s, 0, j, c);
        if (c < 0 || !isTrimmed(c)) {
            end = static_cast<std::size_t>(stop);
            break;
        }
        end = static_cast<std::size_t>(j);
    }
    if (end < begin)
        end = begin;
    return text.substr(begin, end - begin);
}

bool isLineBreak(UChar32 c)
{
    // These are U+000A to U+000D, NEL and the line and paragraph separators; spacesTrimmedView
    // keeps them while trimming other white space.
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

} // namespace

std::string trimmed(std::string_view text)
{
    return std::string(trimWith(text, [](UChar32 c) { return u_isUWhiteSpace(c) != 0; }));
}

std::string trimmedSpaces(std::string_view text)
{
    return std::string(spacesTrimmedView(text));
}

std::string_view spacesTrimmedView(std::string_view text)
{
    return trimWith(text, [](UChar32 c) { return u_isUWhiteSpace(c) && !isLineBreak(c); });
}

std::string lowercased(std::string_view text)
{
    return toUtf8(fromUtf8(text).toLower(icu::Locale::getRoot()));
}

std::string uppercased(std::string_view text)
{
    return toUtf8(fromUtf8(text).toUpper(icu::Locale::getRoot()));
}

std::string caseFolded(std::string_view text)
{
    return toUtf8(fromUtf8(text).foldCase());
}

std::string searchKey(std::string_view text)
{
    // Both normalizers share one status, so failing to get either one falls back to plain case
    // folding.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return caseFolded(text);
    // Case folding comes before decomposition, so "Ё" folds to "ё" and then splits into "е"
    // followed by U+0308.
    icu::UnicodeString decomposed = nfd->normalize(fromUtf8(text).foldCase(), status);
    if (U_FAILURE(status))
        return caseFolded(text);
    icu::UnicodeString stripped;
    for (int32_t i = 0; i < decomposed.length();) {
        UChar32 c = decomposed.char32At(i);
        // Dropping each non-spacing mark leaves "е" in that example. Marks of other general
        // categories, such as spacing marks, survive, and NFC then recomposes whatever remains.
        if (u_charType(c) != U_NON_SPACING_MARK)
            stripped.append(c);
        // char32At reads a whole surrogate pair, and U16_LENGTH steps past both of its units.
        i += U16_LENGTH(c);
    }
    icu::UnicodeString composed = nfc->normalize(stripped, status);
    if (U_FAILURE(status))
        return toUtf8(stripped);
    return toUtf8(composed);
}

bool equalsInsensitive(std::string_view a, std::string_view b)
{
    return searchKey(a) == searchKey(b);
}

bool containsInsensitive(std::string_view haystack, std::string_view needle)
{
    return searchKey(haystack).find(searchKey(needle)) != std::string::npos;
}

namespace {

// The search key of a text built one code point at a time, with the byte
// offsets where each code point starts in the text and in the key.
struct KeyedText {
    // source is the byte offset of the code point in the text. keyBegin and keyEnd bound its piece
    // of the key, and the two are equal when the code point folds to nothing.
    struct Unit {
        std::size_t source;
        std::size_t keyBegin;
        std::size_t keyEnd;
    };
    std::string key;
    std::vector<Unit> units;
};

// Each code point is keyed on its own and appended, so every key offset can be traced back to the
// source offset of the code point that produced it.
KeyedText keyed(std::string_view text)
{
    KeyedText out;
    out.key.reserve(text.size());
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        const std::size_t keyBegin = out.key.size();
        // ASCII is lowercased directly, which is what searchKey gives for it, and this saves an
        // ICU round trip per byte.
        if (c >= 0 && c < 0x80) {
            out.key += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
        } else {
            const auto piece = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
            // An ill-formed sequence is keyed as U+FFFD would be.
            out.key += searchKey(c < 0 ? std::string_view("\uFFFD") : piece);
        }
        out.units.push_back({static_cast<std::size_t>(start), keyBegin, out.key.size()});
    }
    return out;
}

// Counted per thread and never reset; searchedBytes reads it.
thread_local std::size_t searched = 0;

// Calls `found(begin, end)` for the occurrences of `needle` in `haystack`
// from the first on, each after the end of the one before, until it returns false.
template <typename Found>
void forEachInsensitive(std::string_view haystack, std::string_view needle, Found found)
{
    // The whole haystack is counted once per call, before any check, even when the needle's key
    // turns out empty.
    searched += haystack.size();
    const std::string key = searchKey(needle);
    // An empty key would match everywhere, so an empty needle, or one made only of marks, finds
    // nothing.
    if (key.empty())
        return;
    const KeyedText text = keyed(haystack);
    const auto& units = text.units;
    using Unit = KeyedText::Unit;

    // at + 1 resumes the search one byte on. After a reported match, at has been moved so that
    // this resumes at the key of the code point that follows the match.
    for (std::size_t at = text.key.find(key); at != std::string::npos; at = text.key.find(key, at + 1)) {
        const std::size_t atEnd = at + key.size();
        // A match starts where a code point's key starts and ends where one's
        // key ends; code points that fold to nothing start none.
        auto first = std::lower_bound(
            units.begin(), units.end(), at, [](const Unit& u, std::size_t offset) { return u.keyBegin < offset; });
        while (first != units.end() && first->keyBegin == at && first->keyEnd == first->keyBegin)
            ++first;
        if (first == units.end() || first->keyBegin != at)
            continue;
        auto last = std::lower_bound(
            first, units.end(), atEnd, [](const Unit& u, std::size_t offset) { return u.keyEnd < offset; });
        // A match must also end exactly where a non-empty piece ends. "ß" is keyed "ss", so the
        // needle "s" is found at 0 with end 1; no unit ends at 1, and the find moves on. At 1 no
        // unit begins, so "ß" never contains "s".
        if (last == units.end() || last->keyEnd != atEnd || last->keyEnd == last->keyBegin)
            continue;
        // Marks that fold to nothing (combining diacritics) stay with the match.
        auto after = std::next(last);
        while (after != units.end() && after->keyEnd == after->keyBegin)
            ++after;
        // For "е", U+0308, "ж", the units are {0,0,2}, {2,2,2} and {4,2,4}. The needle "е" matches
        // key bytes 0 to 2, the mark's unit is skipped, and the match ends at byte 4, where "ж"
        // begins.
        const std::size_t end = after == units.end() ? haystack.size() : after->source;
        if (!found(first->source, end))
            return;
        if (after == units.end())
            return;
        // after->keyBegin is at least last->keyEnd, which is above zero, so the subtraction cannot
        // wrap. The loop's at + 1 then searches from after's key, so matches never overlap.
        at = after->keyBegin - 1; // the next search starts after this match
    }
}

} // namespace

std::optional<std::pair<std::size_t, std::size_t>> findInsensitive(std::string_view haystack, std::string_view needle)
{
    std::optional<std::pair<std::size_t, std::size_t>> match;
    forEachInsensitive(haystack, needle, [&](std::size_t begin, std::size_t end) {
        match = std::make_pair(begin, end);
        // Returning false ends the search at the first match.
        return false;
    });
    return match;
}

std::vector<std::pair<std::size_t, std::size_t>> findAllInsensitive(std::string_view haystack, std::string_view needle)
{
    std::vector<std::pair<std::size_t, std::size_t>> matches;
    forEachInsensitive(haystack, needle, [&](std::size_t begin, std::size_t end) {
        matches.emplace_back(begin, end);
        return true;
    });
    return matches;
}

std::size_t searchedBytes()
{
    return searched;
}

bool equalsCaseInsensitive(std::string_view a, std::string_view b)
{
    return caseFolded(a) == caseFolded(b);
}

std::size_t graphemeCount(std::string_view text)
{
    return userCharacters(text).size();
}

std::size_t wordCount(std::string_view text)
{
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    auto length = static_cast<int32_t>(text.size());
    std::size_t count = 0;
    bool inWord = false;
    for (int32_t i = 0; i < length;) {
        bool space;
        // A word is counted where a non-space follows a space or the start of the text, so a run
        // of spaces of any kind separates words only once.
        if (s[i] < 0x80) {
            // ASCII: the spaces of the White_Space property are tab to carriage return and the space.
            const uint8_t c = s[i++];
            space = c == ' ' || (c >= 0x09 && c <= 0x0D);
        } else if (s[i] >= 0xD0 && s[i] <= 0xD3 && i + 1 < length && (s[i + 1] & 0xC0) == 0x80) {
            // Cyrillic (U+0400…U+04FF) holds no white space.
            i += 2;
            // Lead bytes D0 to D3 followed by a continuation byte encode U+0400 to U+04FF, none of
            // which is white space, so the pair is skipped without decoding it.
            space = false;
        } else {
            UChar32 c;
            U8_NEXT(s, i, length, c);
            // Ill-formed bytes count as part of a word.
            space = c >= 0 && u_isUWhiteSpace(c);
        }
        if (!space && !inWord)
            ++count;
        inWord = !space;
    }
    return count;
}

std::string graphemePrefix(std::string_view text, std::size_t count)
{
    if (count == 0)
        return {};
    const auto characters = userCharacters(text);
    // A count at or past the number of characters returns the whole text; this includes empty
    // text.
    if (count >= characters.size())
        return std::string(text);
    const std::string_view last = characters[count - 1];
    // The length kept is the distance from the start of text to the end of the last kept
    // character's view.
    return std::string(text.substr(0, static_cast<std::size_t>(last.data() + last.size() - text.data())));
}

std::u16string toUtf16(std::string_view text)
{
    icu::UnicodeString u = fromUtf8(text);
    // The buffer holds exactly length() UTF-16 units, and fromUtf8 has already turned ill-formed
    // input into U+FFFD.
    return std::u16string(u.getBuffer(), static_cast<std::size_t>(u.length()));
}

std::string fromUtf16(std::u16string_view text)
{
    return toUtf8(icu::UnicodeString(text.data(), static_cast<int32_t>(text.size())));
}

std::size_t utf16Length(std::string_view text)
{
    return static_cast<std::size_t>(fromUtf8(text).length());
}

bool isValidUtf8(std::string_view text)
{
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

std::string repairedUtf8(std::string_view text)
{
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    std::string out;
    out.reserve(text.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        // Each ill-formed sequence, as U8_NEXT delimits it, becomes one U+FFFD in its three-byte
        // UTF-8 form.
        if (c < 0)
            out += "\xEF\xBF\xBD";
        else
            out.append(text, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
    }
    return out;
}

std::string counted(std::int64_t count, std::string_view one, std::string_view few, std::string_view many)
{
    // The form is chosen from the last two digits of the absolute value. 21 gives tens 21 and ones
    // 1, so one. 112 gives tens 12, so many despite ones being 2. 23 gives few.
    const std::int64_t tens = (count < 0 ? -count : count) % 100;
    const std::int64_t ones = tens % 10;
    std::string_view word = many;
    if (ones == 1 && tens != 11)
        word = one;
    else if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14))
        word = few;
    return std::to_string(count) + " " + std::string(word);
}

} // namespace orvane::TextServices
