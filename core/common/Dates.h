#pragma once

namespace orvane {

// A point in time as stored: seconds since 2001-01-01 00:00:00 UTC.
using Date = double;

namespace Dates {

// Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC.
inline constexpr double referenceOffset = 978307200.0;

Date now();
inline Date fromUnix(double unixSeconds)
{
    return unixSeconds - referenceOffset;
}
inline double toUnix(Date date)
{
    return date + referenceOffset;
}

} // namespace Dates
} // namespace orvane
