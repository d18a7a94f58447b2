#pragma once

// The kit's own user-facing texts: English keys, always shown in Russian,
// whatever the system language (the interface speaks one language); a key
// without a translation is shown as it is.

#include <string>
#include <string_view>

namespace orvane::KitStrings {

std::string localized(std::string_view key);
// The key with each "%@" placeholder, in order, filled with `value`.
std::string localized(std::string_view key, std::string_view value);

} // namespace orvane::KitStrings
