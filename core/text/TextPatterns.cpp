#include "core/text/TextPatterns.h"

#include <climits>
#include <cstdint>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace orvane::TextPatterns {

using icu::UnicodeString;

namespace {

// Neither preceded nor followed by a letter or number. The classes are kept
// out of case-insensitive matching: closing them over case changes nothing
// but costs much of the compile time.
const UnicodeString boundaryBefore = UNICODE_STRING_SIMPLE("(?<!(?-i:[\\p{L}\\p{N}]))");
const UnicodeString boundaryAfter = UNICODE_STRING_SIMPLE("(?!(?-i:[\\p{L}\\p{N}]))");

} // namespace

UnicodeString toUnicode(std::string_view text)
{
    // Well-formed text is converted here; anything else is left to ICU,
    // which puts U+FFFD for each ill-formed sequence.
    const auto icuConverted = [&] {
        return UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    };
    const std::size_t n = text.size();
    if (n > static_cast<std::size_t>(INT32_MAX))
        return icuConverted();
    const auto* in = reinterpret_cast<const uint8_t*>(text.data());
    const auto continuing = [&](std::size_t i) { return i < n && (in[i] & 0xC0) == 0x80; };
    UnicodeString result;
    // No character takes more UTF-16 units than UTF-8 bytes.
    char16_t* out = result.getBuffer(static_cast<int32_t>(n));
    if (!out)
        return icuConverted();
    int32_t written = 0;
    std::size_t i = 0;
    while (i < n) {
        // Runs of ASCII and of two-byte characters (Latin, Cyrillic, …) in
        // loops of their own; the rest one character at a time below.
        for (; i < n && in[i] < 0x80; ++i)
            out[written++] = in[i];
        for (; i + 1 < n && static_cast<uint8_t>(in[i] - 0xC2) < 0x1E && (in[i + 1] & 0xC0) == 0x80; i += 2)
            out[written++] = static_cast<char16_t>(((in[i] & 0x1F) << 6) | (in[i + 1] & 0x3F));
        if (i >= n)
            break;
        const uint8_t lead = in[i];
        if (lead < 0x80) {
            continue;
        } else if (lead >= 0xE0 && lead < 0xF0 && continuing(i + 1) && continuing(i + 2)
            && ((lead & 0x0F) << 12 | (in[i + 1] & 0x3F) << 6) >= 0x800
            && !U_IS_SURROGATE((lead & 0x0F) << 12 | (in[i + 1] & 0x3F) << 6)) {
            out[written++] = static_cast<char16_t>((lead & 0x0F) << 12 | (in[i + 1] & 0x3F) << 6 | (in[i + 2] & 0x3F));
            i += 3;
        } else if (lead >= 0xF0 && lead < 0xF5 && continuing(i + 1) && continuing(i + 2) && continuing(i + 3)) {
            const UChar32 c = (lead & 0x07) << 18 | (in[i + 1] & 0x3F) << 12 | (in[i + 2] & 0x3F) << 6 | (in[i + 3] & 0x3F);
            if (c < 0x10000 || c > 0x10FFFF)
                break;
            out[written++] = U16_LEAD(c);
            out[written++] = U16_TRAIL(c);
            i += 4;
        } else {
            break;
        }
    }
    const bool wellFormed = i >= n;
    result.releaseBuffer(wellFormed ? written : 0);
    return wellFormed ? result : icuConverted();
}

std::string toUtf8(const UnicodeString& text)
{
    const char16_t* in = text.getBuffer();
    const int32_t n = text.length();
    std::string out(static_cast<std::size_t>(n) * 3, '\0');
    char* p = out.data();
    for (int32_t i = 0; i < n; ++i) {
        const char16_t u = in[i];
        if (u < 0x80) {
            *p++ = static_cast<char>(u);
        } else if (u < 0x800) {
            *p++ = static_cast<char>(0xC0 | (u >> 6));
            *p++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (!U16_IS_SURROGATE(u)) {
            *p++ = static_cast<char>(0xE0 | (u >> 12));
            *p++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (U16_IS_SURROGATE_LEAD(u) && i + 1 < n && U16_IS_TRAIL(in[i + 1])) {
            const UChar32 c = U16_GET_SUPPLEMENTARY(u, in[i + 1]);
            ++i;
            *p++ = static_cast<char>(0xF0 | (c >> 18));
            *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // An unpaired surrogate: ICU writes U+FFFD for it.
            out.clear();
            text.toUTF8String(out);
            return out;
        }
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
    return out;
}

std::unique_ptr<icu::RegexPattern> compile(const UnicodeString& pattern, uint32_t flags)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(pattern, flags, parseError, status));
    if (U_FAILURE(status))
        return nullptr;
    return compiled;
}

UnicodeString escapedLiteral(const UnicodeString& text)
{
    UnicodeString escaped;
    for (int32_t i = 0; i < text.length(); ++i) {
        const char16_t c = text.charAt(i);
        if (c < 0x80 && c != u' ' && !u_isalnum(c) && u_isgraph(c))
            escaped.append(u'\\');
        escaped.append(c);
    }
    return escaped;
}

UnicodeString escapedWidening(const UnicodeString& text)
{
    UnicodeString pattern;
    int32_t pieceStart = 0;
    for (int32_t i = 0; i <= text.length(); ++i) {
        if (i < text.length() && text.charAt(i) != u' ')
            continue;
        pattern.append(escapedLiteral(UnicodeString(text, pieceStart, i - pieceStart)));
        if (i < text.length())
            pattern.append(UNICODE_STRING_SIMPLE("\\s+"));
        pieceStart = i + 1;
    }
    return pattern;
}

UnicodeString boundedBy(const UnicodeString& pattern)
{
    return UnicodeString(boundaryBefore).append(pattern).append(boundaryAfter);
}

} // namespace orvane::TextPatterns
