#pragma once

// Helpers shared by the JSON coding and hashing of history records and versions.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/Dates.h"
#include "common/Json.h"
#include "common/Uuid.h"

namespace orvane::HistoryCoding {

Date requireDate(const json::Value& object, std::string_view key);
std::optional<Date> optionalDate(const json::Value& object, std::string_view key);
Uuid requireUuid(const json::Value& object, std::string_view key);
std::optional<Uuid> optionalUuid(const json::Value& object, std::string_view key);

// A date as written: whole seconds in UTC.
json::Value dateJson(Date date);

template <typename T>
void hashInto(std::size_t& seed, const T& value)
{
    seed ^= std::hash<T>{}(value) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

template <typename T>
void hashInto(std::size_t& seed, const std::optional<T>& value)
{
    hashInto(seed, value.has_value());
    if (value)
        hashInto(seed, *value);
}

} // namespace orvane::HistoryCoding
