#pragma once

// User-perceived characters (extended grapheme clusters, root locale): the one
// walk over them that every counting and splitting of characters uses, and
// the ICU iterator behind it, created once per thread (creating one costs far
// more than walking a short text with it).

#include <string_view>
#include <vector>

#include <unicode/brkiter.h>

namespace orvane {

// Null when ICU cannot create one. The caller sets its text before use and
// must not keep it across calls that may use it too.
icu::BreakIterator* characterBreakIterator();

// The user-perceived characters of UTF-8 text in order, as views into it.
// Invalid UTF-8 never crashes: each bad byte sequence becomes a character of
// its own. Without ICU's iterator, every code point is a character.
std::vector<std::string_view> userCharacters(std::string_view text);

} // namespace orvane
