/*
 * Makes text from outside the application fit for the log and the pill. sanitized walks the text
 * as UTF-8 and keeps at most maxCharacters code points, adding an ellipsis when any are cut. It
 * replaces each invalid byte with U+FFFD and writes control, separator and direction-changing
 * characters as visible escapes.
 */
#include "app/dictation/UntrustedText.h"

#include <cstdint>
#include <cstdio>

namespace orvane::UntrustedText {

namespace {

// Decodes one UTF-8 character at `i`; returns U+FFFD and consumes one byte
// when the sequence is invalid.
char32_t decode(std::string_view text, std::size_t& i)
{
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t first = byte(i);
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (first < 0x80) {
        ++i;
        return first;
    } else if ((first & 0xE0) == 0xC0) {
        // min rejects overlong forms. For example, bytes C0 80 decode to 0, which is below 0x80,
        // so they become U+FFFD.
        length = 2, cp = first & 0x1F, min = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3, cp = first & 0x0F, min = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4, cp = first & 0x07, min = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    // A sequence cut off by the end of the text yields U+FFFD and consumes one byte.
    if (i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the byte that broke the sequence is decoded
            // afresh on the next call.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Surrogates and values above 0x10FFFF are rejected, so encode only ever receives valid scalar
    // values.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += length;
    return cp;
}

void encode(char32_t cp, std::string& out)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Control characters, line and paragraph separators, and the characters
// that change the direction of the text after them.
bool needsEscape(char32_t cp)
{
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 || (cp >= 0x200E && cp <= 0x200F)
        || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

std::string escape(char32_t cp)
{
    switch (cp) {
    case '\n': return "\\n";
    case '\t': return "\\t";
    case '\r': return "\\r";
    default: break;
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\u{%X}", static_cast<unsigned>(cp));
    return buffer;
}

} // namespace

std::string sanitized(std::string_view text, std::size_t maxCharacters)
{
    std::string out;
    std::size_t characters = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // Checked before decoding, so the ellipsis appears only when text remains. Text of exactly
        // maxCharacters characters gets none, and with a limit of 0 any non-empty text becomes
        // just the ellipsis.
        if (characters == maxCharacters) {
            out += "…";
            break;
        }
        const char32_t cp = decode(text, i);
        if (needsEscape(cp))
            out += escape(cp);
        else
            encode(cp, out);
        // An escape counts as one character, although it adds several bytes to the output.
        ++characters;
    }
    return out;
}

} // namespace orvane::UntrustedText
