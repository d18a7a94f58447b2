#pragma once

// The date form of the history's JSON documents: ISO 8601 internet date-time
// with whole seconds, written in UTC with the suffix "Z"
// (2025-03-01T09:30:00Z).

#include <optional>
#include <string>
#include <string_view>

#include "core/common/Dates.h"

namespace orvane::InternetDate {

// The fraction of a second is dropped (rounded towards the past). A date that
// is not finite or lies outside the years 0001…9999 is written as the
// reference date, with a warning in the log.
std::string format(Date date);

// Reads "YYYY-MM-DDTHH:MM:SS" followed by "Z" or an offset "+HH:MM"/"-HH:MM".
// Absent for anything else, a fraction of a second included, and for a date
// that lies outside the years format writes once the offset is applied.
std::optional<Date> parse(std::string_view text);

} // namespace orvane::InternetDate
