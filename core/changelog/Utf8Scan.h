#pragma once

// Small UTF-8 helpers shared by the changelog parser and the release-notes
// renderer. Everything past sanitized() assumes valid UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::Utf8Scan {

// The text with every ill-formed byte sequence replaced by U+FFFD.
std::string sanitized(std::string_view text);

// The code point at `at` of valid UTF-8 text, and the offset after it.
char32_t next(std::string_view text, std::size_t& at);

// Whether the code point joins the character before it (a combining mark,
// a spacing mark or a zero-width joiner), so that a prefix ending just before
// it does not end on a character boundary.
bool extendsCharacter(char32_t c);

// Space separators (general category Zs) and the character tabulation.
bool isSpaceOrTab(char32_t c);

// The line breaks that split a text into lines: LF, VT, FF, CR, NEL,
// LINE SEPARATOR, PARAGRAPH SEPARATOR.
bool isLineBreak(char32_t c);

// Decimal digits of any script (general category Nd).
bool isDecimalDigit(char32_t c);

// Characters with a numeric value of any kind (digits, fractions, numerals).
bool isNumeric(char32_t c);

// The text without leading and trailing spaces and tabs (see isSpaceOrTab).
std::string_view trimmedSpaces(std::string_view text);

// Whether `text` begins with `prefix` and the prefix ends on a character
// boundary of `text`.
bool hasPrefix(std::string_view text, std::string_view prefix);

} // namespace orvane::Utf8Scan
