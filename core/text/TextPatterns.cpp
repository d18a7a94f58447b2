#include "core/text/TextPatterns.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <optional>

#include <unicode/uchar.h>

#include "core/text/Utf8Coding.h"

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
    if (text.size() > static_cast<std::size_t>(INT32_MAX))
        return icuConverted();
    UnicodeString result;
    // No character takes more UTF-16 units than UTF-8 bytes.
    char16_t* out = result.getBuffer(static_cast<int32_t>(text.size()));
    if (!out)
        return icuConverted();
    const std::optional<std::size_t> written = Utf8Coding::decoded(text, out, fastestPath());
    result.releaseBuffer(written ? static_cast<int32_t>(*written) : 0);
    return written ? result : icuConverted();
}

std::string toUtf8(const UnicodeString& text)
{
    const auto n = static_cast<std::size_t>(text.length());
    const auto bytes = std::make_unique_for_overwrite<char8_t[]>(n * 3);
    const std::size_t written = Utf8Coding::encoded(text.getBuffer(), n, bytes.get(), fastestPath());
    return std::string(reinterpret_cast<const char*>(bytes.get()), written);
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
