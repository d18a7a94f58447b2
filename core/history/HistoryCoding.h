#pragma once

// Dates as history records and versions store them.

#include <optional>
#include <string>
#include <string_view>

#include "core/common/Dates.h"
#include "core/common/Json.h"

namespace orvane::HistoryCoding {

Date requireDate(const json::Value& object, std::string_view key);
std::optional<Date> optionalDate(const json::Value& object, std::string_view key);

// A date as written: whole seconds in UTC.
json::Value dateJson(Date date);

} // namespace orvane::HistoryCoding
