/*
 * Holds the built-in per-application insertion exceptions and converts one override to and from
 * its five-key JSON form. It also hashes all five fields, the same fields the defaulted operator==
 * compares, so equal overrides hash equal.
 */
#include "core/settings/AppInsertionOverride.h"

#include "core/common/HashCombine.h"

namespace orvane {

// The static vector is built on first call and shared afterwards; callers get a reference, not a
// copy.
const std::vector<AppInsertionOverride>& AppInsertionOverride::defaults()
{
    // The ids are the stored ones; the names say which Linux applications
    // the desktop's ids map onto each (the platform's application ids).
    static const std::vector<AppInsertionOverride> rows{
        {"com.apple.Terminal", "Терминалы", InsertionMethod::paste, 600, false},
        {"com.apple.ScreenSharing", "GNOME Connections, Vinagre", InsertionMethod::copyOnly, 400, false},
        {"tv.parsec.www", "Parsec", InsertionMethod::copyOnly, 400, false},
        {"com.microsoft.rdc.macos", "Remmina", InsertionMethod::copyOnly, 400, false},
    };
    return rows;
}

json::Value AppInsertionOverride::toJson() const
{
    // The key names here must stay identical to those fromJson requires.
    return json::Value{
        {"bundleID", bundleID},
        {"appName", appName},
        {"method", orvane::toJson(method)},
        {"restoreDelayMs", restoreDelayMs},
        {"pressEnterAfter", pressEnterAfter},
    };
}

AppInsertionOverride AppInsertionOverride::fromJson(const json::Value& value)
{
    // Any of the five keys missing or of the wrong type makes the whole read fail.
    return AppInsertionOverride{
        .bundleID = json::requireString(value, "bundleID"),
        .appName = json::requireString(value, "appName"),
        .method = enumFromJson<InsertionMethod>(json::require(value, "method")),
        .restoreDelayMs = json::requireInt(value, "restoreDelayMs"),
        .pressEnterAfter = json::requireBool(value, "pressEnterAfter"),
    };
}

} // namespace orvane

std::size_t std::hash<orvane::AppInsertionOverride>::operator()(const orvane::AppInsertionOverride& o) const noexcept
{
    std::size_t seed = 0;
    orvane::hashCombine(seed, o.bundleID);
    orvane::hashCombine(seed, o.appName);
    // The method is hashed by its stored name, not its enum value.
    orvane::hashCombine(seed, orvane::storedName(o.method));
    orvane::hashCombine(seed, o.restoreDelayMs);
    orvane::hashCombine(seed, o.pressEnterAfter);
    return seed;
}
