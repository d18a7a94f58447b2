#pragma once

// Building blocks of the clean-up functions: ICU strings, and regular
// expressions that match literal text.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace orvane::TextPatterns {

icu::UnicodeString toUnicode(std::string_view text);
std::string toUtf8(const icu::UnicodeString& text);

// The compiled pattern, or null when it does not compile.
std::unique_ptr<icu::RegexPattern> compile(const icu::UnicodeString& pattern, uint32_t flags);

// Escapes every ASCII punctuation character so that the text matches literally.
icu::UnicodeString escapedLiteral(const icu::UnicodeString& text);
// Escapes the literal and lets every space of it match any run of white space.
icu::UnicodeString escapedWidening(const icu::UnicodeString& text);
// The pattern neither preceded nor followed by a letter or number.
icu::UnicodeString boundedBy(const icu::UnicodeString& pattern);

} // namespace orvane::TextPatterns
