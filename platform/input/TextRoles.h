#pragma once

// Which accessibility roles count as places to type text.

#include <set>
#include <string>

namespace orvane::TextRoles {

// The roles of text fields ("text", "entry", "password text", "combo box",
// "terminal"); the overlay uses them to tell a field from anything else.
const std::set<std::string>& fields();
// The fields plus a web document ("document web"): text input when a focus is captured.
const std::set<std::string>& input();

inline constexpr const char* password = "password text";
inline constexpr const char* webDocument = "document web";
inline constexpr const char* terminal = "terminal";

} // namespace orvane::TextRoles
