/*
 * Decodes UTF-8 with ICU's U8_NEXT and classifies code points by ICU properties. sanitized()
 * repairs a text once. next(), trimmedSpaces() and hasPrefix() then walk the valid UTF-8 one code
 * point at a time, relying on that repair.
 */
#include "core/changelog/Utf8Scan.h"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace orvane::Utf8Scan {

std::string sanitized(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int64_t>(text.size());
    int64_t i = 0;
    while (i < length) {
        // ASCII bytes are copied without decoding.
        if (s[i] < 0x80) {
            out.push_back(static_cast<char>(s[i++]));
            continue;
        }
        // Decode within a window that fits int32_t, whatever the text's size.
        const int64_t start = i;
        int32_t offset = 0;
        // Eight bytes cover the longest UTF-8 sequence, and near the end the window is cut to what
        // is left, so U8_NEXT never reads past the text.
        const auto window = static_cast<int32_t>(std::min<int64_t>(length - i, 8));
        UChar32 c;
        U8_NEXT(s + start, offset, window, c);
        i = start + offset;
        // On ill-formed input U8_NEXT yields a negative code point and still advances offset. Each
        // bad subsequence therefore becomes one U+FFFD, the loop always makes progress, and
        // well-formed sequences are copied byte for byte.
        if (c < 0)
            out += "\xEF\xBF\xBD";
        else
            out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(offset)));
    }
    return out;
}

char32_t next(std::string_view text, std::size_t& at)
{
    // Callers pass at < text.size(); at is advanced by the length of the decoded sequence.
    const auto* s = reinterpret_cast<const uint8_t*>(text.data()) + at;
    const auto window = static_cast<int32_t>(std::min<std::size_t>(text.size() - at, 8));
    int32_t offset = 0;
    UChar32 c;
    U8_NEXT(s, offset, window, c);
    at += static_cast<std::size_t>(offset);
    return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

bool extendsCharacter(char32_t c)
{
    // Nothing below U+0300, where the combining diacritical marks begin, is looked up.
    if (c < 0x300)
        return false;
    const auto kind = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK);
    return kind == U_GCB_EXTEND || kind == U_GCB_SPACING_MARK || kind == U_GCB_ZWJ;
}

bool isSpaceOrTab(char32_t c)
{
    if (c < 0x80)
        return c == U' ' || c == U'\t';
    // Beyond ASCII, any Zs character such as U+00A0 or U+3000 counts as a space; other ASCII
    // whitespace such as CR does not.
    return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isDecimalDigit(char32_t c)
{
    if (c < 0x80)
        return c >= U'0' && c <= U'9';
    return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER;
}

bool isNumeric(char32_t c)
{
    if (c < 0x80)
        return c >= U'0' && c <= U'9';
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::string_view trimmedSpaces(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t after = begin;
        if (!isSpaceOrTab(next(text, after)))
            break;
        begin = after;
    }
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t start = end - 1;
        // Steps back over continuation bytes (10xxxxxx) to the lead byte of the last character,
        // never going below begin.
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        std::size_t after = start;
        if (!isSpaceOrTab(next(text, after)))
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

bool hasPrefix(std::string_view text, std::string_view prefix)
{
    if (!text.starts_with(prefix))
        return false;
    if (text.size() == prefix.size())
        return true;
    std::size_t at = prefix.size();
    // False when the character after the prefix extends the prefix's last character: "- " followed
    // by U+0301 does not start an item.
    return !extendsCharacter(next(text, at));
}

} // namespace orvane::Utf8Scan
