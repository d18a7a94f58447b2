#include "core/engine/WithTimeout.h"

#include <cmath>
#include <cstdio>

#include "core/common/CoreLog.h"

namespace orvane::detail {

std::chrono::steady_clock::duration clampedLimit(double seconds)
{
    // A year is longer than any piece of work we race and fits every clock.
    constexpr double longest = 365.0 * 24 * 3600;
    double clamped = seconds;
    if (std::isnan(seconds) || seconds < 0)
        clamped = 0;
    else if (seconds > longest)
        clamped = longest;
    if (clamped != seconds || std::isnan(seconds)) {
        char message[128];
        std::snprintf(message, sizeof message, "Предел времени %g с заменён на %g с", seconds, clamped);
        CoreLog::warn(message);
    }
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(clamped));
}

} // namespace orvane::detail
