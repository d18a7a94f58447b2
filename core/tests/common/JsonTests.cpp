/*
 * Pins the json helpers. The require functions throw OrvaneError unless the key exists with the
 * right type. The optional functions return nullopt for a missing or null key but still throw on a
 * wrong type. Parse failures surface as OrvaneError, while tryParse returns an empty optional.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/common/CoreLog.h"
#include "core/common/Json.h"
#include "core/common/OrvaneError.h"

using namespace orvane;

namespace {

TEST(Json, RequiredFieldsReadTheirTypeAndRejectOthers)
{
    auto doc = json::parse(R"({"s":"text","b":true,"n":1.5,"i":3,"f":2.0,"arr":["a","b"],"nul":null})");
    EXPECT_EQ(json::requireString(doc, "s"), "text");
    EXPECT_TRUE(json::requireBool(doc, "b"));
    EXPECT_DOUBLE_EQ(json::requireNumber(doc, "n"), 1.5);
    EXPECT_EQ(json::requireInt(doc, "i"), 3);
    // A whole-valued float such as 2.0 reads as an integer; 1.5 is rejected below.
    EXPECT_EQ(json::requireInt(doc, "f"), 2);
    EXPECT_EQ(json::requireStringArray(doc, "arr"), (std::vector<std::string>{"a", "b"}));

    EXPECT_THROW(json::requireString(doc, "b"), OrvaneError);
    EXPECT_THROW(json::requireBool(doc, "i"), OrvaneError);   // a number is no boolean
    EXPECT_THROW(json::requireNumber(doc, "b"), OrvaneError); // a boolean is no number
    EXPECT_THROW(json::requireInt(doc, "n"), OrvaneError);    // 1.5 is no integer
    EXPECT_THROW(json::requireString(doc, "missing"), OrvaneError);
    EXPECT_THROW(json::requireString(doc, "nul"), OrvaneError);
}

// Whole numbers outside the signed 64-bit range are no integers: they never
// wrap around to a negative number.
TEST(Json, IntegersBeyondTheSignedRangeAreRejected)
{
    // The two accepted keys are the exact signed 64-bit limits. The others sit one above the
    // maximum, at the unsigned maximum, and as a whole double past the range.
    auto doc = json::parse(R"({"max":9223372036854775807,"min":-9223372036854775808,)"
                           R"("over":9223372036854775808,"top":18446744073709551615,"huge":1e19})");
    EXPECT_EQ(json::requireInt(doc, "max"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(json::requireInt(doc, "min"), std::numeric_limits<std::int64_t>::min());
    for (const char* key : {"over", "top", "huge"}) {
        EXPECT_THROW(json::requireInt(doc, key), OrvaneError) << key;
        EXPECT_THROW(json::optionalInt(doc, key), OrvaneError) << key;
    }
}

TEST(Json, OptionalFieldsAreAbsentWhenMissingOrNullButFailOnWrongType)
{
    auto doc = json::parse(R"({"s":"x","nul":null,"n":1})");
    EXPECT_EQ(json::optionalString(doc, "s"), "x");
    EXPECT_EQ(json::optionalString(doc, "nul"), std::nullopt);
    EXPECT_EQ(json::optionalString(doc, "missing"), std::nullopt);
    EXPECT_THROW(json::optionalString(doc, "n"), OrvaneError);
    EXPECT_THROW(json::optionalBool(doc, "n"), OrvaneError);
}

TEST(Json, MissingFieldErrorNamesTheKey)
{
    auto doc = json::parse("{}");
    try {
        json::requireString(doc, "text");
        FAIL();
    } catch (const OrvaneError& e) {
        EXPECT_EQ(e, OrvaneError::badResponse("missing field: text"));
    }
}

TEST(Json, SetOptionalWritesNoNull)
{
    json::Value object = json::Value::object();
    json::setOptional(object, "a", std::optional<std::string>{});
    json::setOptional(object, "b", std::optional<int>{4});
    // The empty optional leaves no key at all, rather than a null value.
    EXPECT_EQ(json::dump(object), R"({"b":4})");
}

TEST(Json, NonFiniteNumbersAreReplacedAndLogged)
{
    std::vector<std::string> warnings;
    CoreLog::setSink([&](CoreLog::Level level, std::string_view m) {
        if (level == CoreLog::Level::warn)
            warnings.emplace_back(m);
    });
    EXPECT_EQ(json::finiteOr(std::numeric_limits<double>::quiet_NaN(), 7, "x"), 7);
    EXPECT_EQ(json::finiteOr(std::numeric_limits<double>::infinity(), 8, "y"), 8);
    EXPECT_EQ(json::finiteOr(2.5, 8, "z"), 2.5);
    // Clearing the sink before the checks keeps later logging from writing into this test's vector
    // after it is gone.
    CoreLog::setSink({});
    // Only the NaN and infinity calls warn; a finite value passes through silently.
    EXPECT_EQ(warnings.size(), 2u);
}

TEST(Json, ParseFailuresAreBadResponses)
{
    EXPECT_THROW(json::parse("{"), OrvaneError);
    EXPECT_FALSE(json::tryParse("nope").has_value());
    EXPECT_TRUE(json::tryParse("[1]").has_value());
}

} // namespace
