#pragma once

// The short texts of the recent-records menu: a one-line snippet of a record
// and the time it was made.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/common/Dates.h"

namespace orvane::menu {

// Line feeds become spaces; a text of at most `limit` characters comes back
// as it is; a longer one is cut at `limit` characters, back to its last space
// when the cut part has one, trimmed of punctuation and white space at both
// ends, and ends with "…".
std::string snippet(std::string_view text, std::size_t limit);

// The time of a record made today (short style), "вчера" for yesterday, else
// the day and the abbreviated month, in the calendar of `timeZone` (an IANA
// name; empty: the system's) and the words of `locale` ("ru_RU", "en_US").
std::string menuTime(Date date, Date now, const std::string& locale, const std::string& timeZone = {});

} // namespace orvane::menu
