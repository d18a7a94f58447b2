/*
 * Implements the strict readers for stored identifiers and unsigned numbers. Every rejection
 * throws OrvaneError::badResponse and names the key or element being read.
 */
#include "core/settings/StoredJson.h"

#include <cmath>
#include <string>

#include "core/common/OrvaneError.h"

namespace orvane::StoredJson {

namespace {

// It is marked noreturn, so asUnsigned can end by calling it without returning a value.
[[noreturn]] void wrongType(std::string_view what, std::string_view expected)
{
    throw OrvaneError::badResponse("wrong type: " + std::string(what) + " (expected " + std::string(expected) + ")");
}

} // namespace

Uuid asUuid(const json::Value& value, std::string_view what)
{
    std::string text = json::asString(value, what);
    if (auto id = Uuid::parse(text))
        return *id;
    throw OrvaneError::badResponse("not a UUID: " + std::string(what));
}

Uuid requireUuid(const json::Value& object, std::string_view key)
{
    return asUuid(json::require(object, key), key);
}

std::optional<Uuid> optionalUuid(const json::Value& object, std::string_view key)
{
    if (const json::Value* value = json::find(object, key))
        return asUuid(*value, key);
    return std::nullopt;
}

json::Value fromUuid(const Uuid& id)
{
    return json::Value(id.string());
}

std::uint64_t asUnsigned(const json::Value& value, std::uint64_t max, std::string_view what)
{
    // Accepts each JSON number representation in turn: 3 and 3.0 give 3, while -1, 3.5 and any
    // value above max throw.
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (u <= max)
            return u;
    } else if (value.is_number_integer()) {
        auto i = value.get<std::int64_t>();
        if (i >= 0 && static_cast<std::uint64_t>(i) <= max)
            return static_cast<std::uint64_t>(i);
    } else if (value.is_number_float()) {
        double d = value.get<double>();
        // 2^64 is the first double past the range of std::uint64_t.
        if (std::isfinite(d) && d >= 0 && std::trunc(d) == d && d < 18446744073709551616.0
            && static_cast<std::uint64_t>(d) <= max)
            return static_cast<std::uint64_t>(d);
    }
    // Reached by every rejected value, including non-numbers and numbers that fall outside a
    // branch's checks.
    wrongType(what, "whole number from 0 to " + std::to_string(max));
}

void requireArray(const json::Value& value, std::string_view what)
{
    if (!value.is_array())
        wrongType(what, "array");
}

} // namespace orvane::StoredJson
