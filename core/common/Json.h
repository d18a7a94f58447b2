#pragma once

// Strict reading helpers over nlohmann-json. A value of the wrong type is an
// error (OrvaneError::badResponse naming the key); a missing or null optional
// reads as absent; numbers and booleans are kept apart. Writers never emit null
// for an absent optional and never emit a non-finite number.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvane::json {

using Value = nlohmann::json;

// Parses text; a syntax error is OrvaneError::badResponse.
Value parse(std::string_view text);
// Parses text; absent on a syntax error.
std::optional<Value> tryParse(std::string_view text);
// Compact text of a value, keys in insertion order of the object.
std::string dump(const Value& value);

// The field `key` of an object; throws when `object` is not an object or the
// key is missing or null.
const Value& require(const Value& object, std::string_view key);
// The field, or nullptr when missing or null. Throws when `object` is not an object.
const Value* find(const Value& object, std::string_view key);

// Conversions of one value; throw badResponse naming `what` on a wrong type.
std::string asString(const Value& value, std::string_view what = "value");
bool asBool(const Value& value, std::string_view what = "value");
double asNumber(const Value& value, std::string_view what = "value");
// An integral number (a float with an integral value is accepted).
std::int64_t asInt(const Value& value, std::string_view what = "value");
std::vector<std::string> asStringArray(const Value& value, std::string_view what = "value");

std::string requireString(const Value& object, std::string_view key);
bool requireBool(const Value& object, std::string_view key);
double requireNumber(const Value& object, std::string_view key);
std::int64_t requireInt(const Value& object, std::string_view key);
std::vector<std::string> requireStringArray(const Value& object, std::string_view key);

std::optional<std::string> optionalString(const Value& object, std::string_view key);
std::optional<bool> optionalBool(const Value& object, std::string_view key);
std::optional<double> optionalNumber(const Value& object, std::string_view key);
std::optional<std::int64_t> optionalInt(const Value& object, std::string_view key);

// A finite number for writing: non-finite values become `fallback` and a
// warning naming `what` is logged.
double finiteOr(double value, double fallback, std::string_view what);

// Sets object[key] only when the optional holds a value.
template <typename T>
void setOptional(Value& object, std::string_view key, const std::optional<T>& value)
{
    if (value)
        object[std::string(key)] = *value;
}

} // namespace orvane::json
