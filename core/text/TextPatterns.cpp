#include "core/text/TextPatterns.h"

#include <unicode/uchar.h>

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
    return UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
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
