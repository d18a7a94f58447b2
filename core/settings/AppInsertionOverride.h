#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/common/Json.h"
#include "core/settings/StoredEnums.h"

namespace orvane {

// A per-application exception to the general insertion settings, keyed by the
// application's identifier: its own method and clipboard-restore delay, and
// whether Enter follows the text.
struct AppInsertionOverride {
    std::string bundleID; // the application; also the override's identity
    std::string appName;  // as shown to the user
    InsertionMethod method{};
    std::int64_t restoreDelayMs{};
    bool pressEnterAfter{};

    const std::string& id() const { return bundleID; }

    // The rows a new settings document starts with (the terminals, three
    // screen-sharing and remote-desktop clients); built once.
    static const std::vector<AppInsertionOverride>& defaults();

    // All five keys are written and all five are required when reading.
    json::Value toJson() const;
    static AppInsertionOverride fromJson(const json::Value& value); // throws OrvaneError::badResponse

    friend bool operator==(const AppInsertionOverride&, const AppInsertionOverride&) = default;
};

} // namespace orvane

template <>
struct std::hash<orvane::AppInsertionOverride> {
    std::size_t operator()(const orvane::AppInsertionOverride&) const noexcept;
};
