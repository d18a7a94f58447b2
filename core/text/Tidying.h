#pragma once

// Tidying of a text: collapses runs of spaces and tabs, removes spaces before
// punctuation, adds a space after , ! ? ; before a letter, drops leading , ; :
// and white space, trims, and raises the first letter unless the second one
// is upper case. One pass over the text, written as UTF-16 or as UTF-8.

#include <string>

#include <unicode/unistr.h>

namespace orvane::Tidying {

icu::UnicodeString tidied(const icu::UnicodeString& text);
// The same, converted to UTF-8 (an unpaired surrogate becomes U+FFFD).
std::string tidiedUtf8(const icu::UnicodeString& text);

} // namespace orvane::Tidying
