#pragma once

// Text that comes from outside the application (a link's sender, command or
// mode name) made safe to write into the log or show in the pill: invalid
// UTF-8 becomes U+FFFD, control and direction-changing characters are written
// as escapes ("\n", "\t", "\r", "\u{1B}"), and the result is cut to a number of
// characters with "…" at the cut.

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::UntrustedText {

inline constexpr std::size_t defaultLimit = 80;

std::string sanitized(std::string_view text, std::size_t maxCharacters = defaultLimit);

} // namespace orvane::UntrustedText
