#pragma once

// A duration for the statistics ("1 ч 30 мин", "59 мин"): whole minutes,
// seconds dropped, never rounded.

#include <string>

namespace orvane::settings {

std::string formatDuration(double seconds);

} // namespace orvane::settings
