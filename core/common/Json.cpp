/*
 * Wraps nlohmann JSON reading so that malformed or mistyped input surfaces as
 * OrvaneError::badResponse naming the field. `find` checks that it is given an object and treats a
 * null member like a missing one. The require helpers build on `find` to insist on presence and
 * type. The optional helpers accept absence but still throw for a present value of the wrong type.
 * tryParse and finiteOr report problems without throwing.
 */
#include "core/common/Json.h"

#include <cmath>

#include "core/common/CoreLog.h"
#include "core/common/OrvaneError.h"

namespace orvane::json {

namespace {

[[noreturn]] void wrongType(std::string_view what, std::string_view expected)
{
    // The message names the field and the expected type, e.g. "wrong type: id (expected string)".
    throw OrvaneError::badResponse("wrong type: " + std::string(what) + " (expected " + std::string(expected) + ")");
}

void requireObject(const Value& object)
{
    if (!object.is_object())
        wrongType("document", "object");
}

} // namespace

Value parse(std::string_view text)
{
    try {
        // Parser exceptions become badResponse, so callers catch a single error type.
        return Value::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception&) {
        throw OrvaneError::badResponse("invalid JSON");
    }
}

std::optional<Value> tryParse(std::string_view text)
{
    // With no callback and exceptions off, malformed input gives a discarded value instead of a
    // throw.
    Value v = Value::parse(text.begin(), text.end(), nullptr, false);
    if (v.is_discarded())
        return std::nullopt;
    return v;
}

std::string dump(const Value& value)
{
    // Indent -1 gives compact output; invalid UTF-8 in strings is replaced rather than thrown on.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

const Value* find(const Value& object, std::string_view key)
{
    // Throws unless given an object, so every helper below also rejects arrays and scalars.
    requireObject(object);
    auto it = object.find(key);
    // A null member counts as absent: require reports it as missing, and the optional helpers
    // return nothing.
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

const Value& require(const Value& object, std::string_view key)
{
    const Value* v = find(object, key);
    if (!v)
        throw OrvaneError::badResponse("missing field: " + std::string(key));
    return *v;
}

std::string asString(const Value& value, std::string_view what)
{
    if (!value.is_string())
        wrongType(what, "string");
    return value.get<std::string>();
}

bool asBool(const Value& value, std::string_view what)
{
    if (!value.is_boolean())
        wrongType(what, "boolean");
    return value.get<bool>();
}

double asNumber(const Value& value, std::string_view what)
{
    if (!value.is_number())
        wrongType(what, "number");
    // Integers convert to double too; beyond 2^53 precision may be lost.
    return value.get<double>();
}

std::int64_t asInt(const Value& value, std::string_view what)
{
    // nlohmann calls an unsigned number an integer too: test it first, or a
    // value of 2^63 or more would read as a negative number.
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        // Values above INT64_MAX do not fit the signed result.
        if (u > static_cast<std::uint64_t>(INT64_MAX))
            wrongType(what, "integer");
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        double d = value.get<double>();
        // Accepts a whole, finite float below 9.2e18 in magnitude, just inside the int64 range:
        // 3.0 gives 3, while 3.5 and 1e19 are rejected.
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.2e18)
            return static_cast<std::int64_t>(d);
    }
    // wrongType never returns, so control cannot run off the end.
    wrongType(what, "integer");
}

std::vector<std::string> asStringArray(const Value& value, std::string_view what)
{
    if (!value.is_array())
        wrongType(what, "array of strings");
    std::vector<std::string> out;
    out.reserve(value.size());
    // Every element must be a string; the first one that is not throws, naming the array.
    for (const auto& element : value)
        out.push_back(asString(element, what));
    return out;
}

std::string requireString(const Value& o, std::string_view key)
{
    return asString(require(o, key), key);
}
bool requireBool(const Value& o, std::string_view key)
{
    return asBool(require(o, key), key);
}
double requireNumber(const Value& o, std::string_view key)
{
    return asNumber(require(o, key), key);
}
std::int64_t requireInt(const Value& o, std::string_view key)
{
    return asInt(require(o, key), key);
}
std::vector<std::string> requireStringArray(const Value& o, std::string_view key)
{
    return asStringArray(require(o, key), key);
}

std::optional<std::string> optionalString(const Value& o, std::string_view key)
{
    // Absent or null gives nullopt; a present value of the wrong type still throws.
    if (const Value* v = find(o, key))
        return asString(*v, key);
    return std::nullopt;
}

std::optional<bool> optionalBool(const Value& o, std::string_view key)
{
    if (const Value* v = find(o, key))
        return asBool(*v, key);
    return std::nullopt;
}

std::optional<double> optionalNumber(const Value& o, std::string_view key)
{
    if (const Value* v = find(o, key))
        return asNumber(*v, key);
    return std::nullopt;
}

std::optional<std::int64_t> optionalInt(const Value& o, std::string_view key)
{
    if (const Value* v = find(o, key))
        return asInt(*v, key);
    return std::nullopt;
}

double finiteOr(double value, double fallback, std::string_view what)
{
    // Infinity and NaN are replaced by `fallback`, with a warning that names `what`.
    if (std::isfinite(value))
        return value;
    CoreLog::warn("Нечисловое значение заменено значением по умолчанию · " + std::string(what));
    return fallback;
}

} // namespace orvane::json
