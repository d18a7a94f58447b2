/*
 * Implements the character queries over ICU. Splitting into user-perceived characters is delegated
 * to userCharacters. The class tests decode the first code point with a small UTF-8 cursor that
 * turns ill-formed bytes into U+FFFD. firstCodePoint also reports whether the character is exactly
 * one code point, which picks between ICU's case property and a round trip through TextServices
 * casing.
 */
#include "core/text/Characters.h"

#include <cstdint>
#include <memory>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "core/common/CharacterBreaks.h"
#include "core/common/TextServices.h"

namespace orvane::Characters {

namespace {

// Code points of text, with U+FFFD for every ill-formed sequence.
struct CodePoints {
    std::string_view text;
    std::int32_t offset = 0;

    bool next(UChar32& c)
    {
        auto length = static_cast<std::int32_t>(text.size());
        if (offset >= length)
            return false;
        // U8_NEXT advances offset past one sequence and gives a negative c when that sequence is
        // ill-formed.
        U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), offset, length, c);
        if (c < 0)
            c = 0xFFFD;
        return true;
    }
};

UChar32 firstCodePoint(std::string_view character, bool& single)
{
    CodePoints points{character};
    UChar32 c = -1;
    // Empty input gives -1, which every classifier treats as false.
    if (!points.next(c))
        return -1;
    UChar32 rest;
    single = !points.next(rest);
    return c;
}

} // namespace

std::vector<std::string_view> split(std::string_view text)
{
    return userCharacters(text);
}

std::size_t count(std::string_view text)
{
    // Zero or one byte holds at most one character, so the split is skipped.
    if (text.size() <= 1)
        return text.size();
    return split(text).size();
}

bool isLetter(std::string_view character)
{
    bool single = false;
    UChar32 c = firstCodePoint(character, single);
    return c >= 0 && u_hasBinaryProperty(c, UCHAR_ALPHABETIC);
}

bool isNumber(std::string_view character)
{
    bool single = false;
    UChar32 c = firstCodePoint(character, single);
    return c >= 0 && u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isUppercase(std::string_view character)
{
    bool single = false;
    UChar32 c = firstCodePoint(character, single);
    if (c < 0)
        return false;
    if (single)
        return u_hasBinaryProperty(c, UCHAR_UPPERCASE);
    // For a character of several code points, uppercase means uppercasing leaves it unchanged
    // while lowercasing changes it, so a caseless cluster is neither upper nor lower case.
    return TextServices::uppercased(character) == character && TextServices::lowercased(character) != character;
}

bool isLowercase(std::string_view character)
{
    bool single = false;
    UChar32 c = firstCodePoint(character, single);
    if (c < 0)
        return false;
    if (single)
        return u_hasBinaryProperty(c, UCHAR_LOWERCASE);
    return TextServices::lowercased(character) == character && TextServices::uppercased(character) != character;
}

bool isCyrillicBlock(std::string_view text)
{
    CodePoints points{text};
    UChar32 c;
    while (points.next(c)) {
        // Ill-formed bytes decode to U+FFFD, which lies outside the block and fails; empty text
        // returns true.
        if (c < 0x0400 || c > 0x04FF)
            return false;
    }
    return true;
}

} // namespace orvane::Characters
