#include "app/settings/helpers/Duration.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace orvane::settings {

std::string formatDuration(double seconds)
{
    // Callers pass recorded durations; anything else counts as nothing.
    if (!std::isfinite(seconds) || seconds >= 9.2e18 || seconds <= -9.2e18)
        seconds = 0;
    const auto s = static_cast<std::int64_t>(seconds);
    const std::int64_t m = s / 60;
    if (s > 3599)
        return std::to_string(m / 60) + " ч " + std::to_string(m % 60) + " мин";
    return std::to_string(m) + " мин";
}

} // namespace orvane::settings
