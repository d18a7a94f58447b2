#pragma once

// Reading helpers for the records stored in the settings document, on top of
// the strict helpers of common/Json.h: identifiers, unsigned numbers and
// arrays of records. Every failure is OrvaneError::badResponse naming the key.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/common/Json.h"
#include "core/common/Uuid.h"

namespace orvane::StoredJson {

// A UUID written as its 36-character text (either case).
Uuid asUuid(const json::Value& value, std::string_view what);
Uuid requireUuid(const json::Value& object, std::string_view key);
// Absent when the key is missing or null; a value that is no UUID fails.
std::optional<Uuid> optionalUuid(const json::Value& object, std::string_view key);
json::Value fromUuid(const Uuid& id);

// A whole number in 0...max; an integral float is accepted, anything else
// (negative, fractional, too large, not a number) fails.
std::uint64_t asUnsigned(const json::Value& value, std::uint64_t max, std::string_view what);

// Throws unless the value is a JSON array.
void requireArray(const json::Value& value, std::string_view what);

// Reads every element of an array with `read`; one failing element fails the whole.
template <typename Read>
auto asArray(const json::Value& value, std::string_view what, Read read) -> std::vector<decltype(read(value))>
{
    requireArray(value, what);
    std::vector<decltype(read(value))> out;
    out.reserve(value.size());
    for (const auto& element : value)
        out.push_back(read(element));
    return out;
}

} // namespace orvane::StoredJson
