/*
 * Decodes percent escapes byte by byte: hexDigitValue gives each digit's value, and decoded copies
 * the text, replacing only well-formed escapes.
 */
#include "core/common/PercentDecoding.h"

namespace orvane::PercentDecoding {

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string decoded(std::string_view text, bool plusIsSpace)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (plusIsSpace && text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0
            && hexDigitValue(text[i + 2]) >= 0) {
            // Reached only when both digits exist and are hexadecimal: "%2F" gives 2*16+15 = 47,
            // while "%4" at the end or "%zz" fall to the else branch and are copied as they are.
            out += static_cast<char>(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace orvane::PercentDecoding
