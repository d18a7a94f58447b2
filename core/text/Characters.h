#pragma once

// User-perceived characters (extended grapheme clusters) of UTF-8 text and
// their Unicode classes, as the transcript processing sees them. A character
// is a letter or a number by its first code point; a character of one code
// point is upper or lower case by that code point's property, a longer one
// by whether casing changes it.

#include <cstddef>
#include <string_view>
#include <vector>

namespace orvane::Characters {

// The characters of text in order, as views into text. Invalid UTF-8 never
// crashes: each bad byte sequence becomes a character of its own.
std::vector<std::string_view> split(std::string_view text);

// Number of characters of text.
std::size_t count(std::string_view text);

bool isLetter(std::string_view character);
bool isNumber(std::string_view character);
bool isUppercase(std::string_view character);
bool isLowercase(std::string_view character);

// Whether every code point of text lies in the Cyrillic block U+0400…U+04FF.
bool isCyrillicBlock(std::string_view text);

} // namespace orvane::Characters
