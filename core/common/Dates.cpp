/*
 * Reads the system clock as Unix seconds and shifts them to the 2001 reference.
 */
#include "core/common/Dates.h"

#include <chrono>

namespace orvane::Dates {

Date now()
{
    using namespace std::chrono;
    auto unix = duration<double>(system_clock::now().time_since_epoch()).count();
    return fromUnix(unix);
}

} // namespace orvane::Dates
