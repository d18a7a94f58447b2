#pragma once

// Upper-cases the first letter of every sentence that follows a sentence mark
// (".", "!" or "?") and a space, leaving abbreviations and initials alone.

#include <string>
#include <string_view>
#include <unordered_set>

namespace orvane::SentenceCase {

// Lower-case abbreviations without their final dot ("т.д", "др", "e.g").
const std::unordered_set<std::string>& abbreviations();

// The text with every sentence start upper-cased; the text's first character
// is never changed.
std::string capitalizeSentenceStarts(std::string_view text);

} // namespace orvane::SentenceCase
