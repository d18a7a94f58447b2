/*
 * Checks AppInsertionOverride, a row keyed by bundle ID that holds an app name, an
 * InsertionMethod, a restore delay in milliseconds and a press-Enter flag. The tests cover the
 * built-in default rows in order, the difference between its identity and its equality and
 * hashing, and its strict JSON round trip.
 */
#include <gtest/gtest.h>

#include "core/common/OrvaneError.h"
#include "core/settings/AppInsertionOverride.h"

using namespace orvane;

namespace {

TEST(AppInsertionOverride, DefaultRows)
{
    const std::vector<AppInsertionOverride> expected{
        {"com.apple.Terminal", "Терминалы", InsertionMethod::paste, 600, false},
        {"com.apple.ScreenSharing", "GNOME Connections, Vinagre", InsertionMethod::copyOnly, 400, false},
        {"tv.parsec.www", "Parsec", InsertionMethod::copyOnly, 400, false},
        {"com.microsoft.rdc.macos", "Remmina", InsertionMethod::copyOnly, 400, false},
    };
    EXPECT_EQ(AppInsertionOverride::defaults(), expected);
    // The same address on two calls shows that defaults() hands back a reference to one shared
    // list, not a new copy each time.
    EXPECT_EQ(&AppInsertionOverride::defaults(), &AppInsertionOverride::defaults());
}

// id() is the bundle ID alone, so rows that differ only in their delay share an id, while == and
// std::hash take every field into account.
TEST(AppInsertionOverride, IdentityIsTheBundleIDEqualityTakesEveryField)
{
    AppInsertionOverride a{"org.example", "Example", InsertionMethod::paste, 400, false};
    AppInsertionOverride b = a;
    b.restoreDelayMs = 500;
    EXPECT_NE(a, b);
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(std::hash<AppInsertionOverride>{}(a), std::hash<AppInsertionOverride>{}(b));
    b.restoreDelayMs = 400;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<AppInsertionOverride>{}(a), std::hash<AppInsertionOverride>{}(b));
}

TEST(AppInsertionOverride, JsonWritesEveryKeyAndRequiresEveryKey)
{
    // The negative delay and the non-ASCII name show that toJson writes the values as given,
    // without clamping or escaping them away.
    const AppInsertionOverride row{"org.example", "Пример", InsertionMethod::accessibility, -5, true};
    auto written = row.toJson();
    EXPECT_EQ(written, json::parse(R"({"bundleID":"org.example","appName":"Пример","method":"accessibility",
        "restoreDelayMs":-5,"pressEnterAfter":true})"));
    // The delay must be written as an integer, not as a floating-point number.
    EXPECT_TRUE(written["restoreDelayMs"].is_number_integer());
    EXPECT_EQ(AppInsertionOverride::fromJson(json::parse(json::dump(written))), row);

    // Every key is required: removing any one of the five makes fromJson throw.
    for (const char* key : {"bundleID", "appName", "method", "restoreDelayMs", "pressEnterAfter"}) {
        auto broken = written;
        broken.erase(key);
        EXPECT_THROW(AppInsertionOverride::fromJson(broken), OrvaneError) << key;
    }
    // Method names must be strings in their exact letter case. The delay must be an integer, not
    // text or 1.5, the flag must be a boolean rather than 1, and the name must be a string.
    const std::vector<std::pair<const char*, json::Value>> wrong = {
        {"method", "Paste"},
        {"method", 0},
        {"restoreDelayMs", "400"},
        {"restoreDelayMs", 1.5},
        {"pressEnterAfter", 1},
        {"appName", json::Value::array()},
    };
    for (const auto& [key, value] : wrong) {
        auto broken = written;
        broken[key] = value;
        EXPECT_THROW(AppInsertionOverride::fromJson(broken), OrvaneError) << key << " " << value.dump();
    }
}

} // namespace
