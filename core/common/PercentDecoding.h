#pragma once

// Decoding of "%XX" escapes in URL components.

#include <string>
#include <string_view>

namespace orvane::PercentDecoding {

// The value of one hexadecimal digit; -1 for any other character.
int hexDigitValue(char c);

// Every "%" followed by two hexadecimal digits becomes the byte they name;
// anything else, a lone or short "%" included, is kept as it is. With
// `plusIsSpace` (form-encoded query components) "+" becomes a space.
std::string decoded(std::string_view text, bool plusIsSpace = false);

} // namespace orvane::PercentDecoding
