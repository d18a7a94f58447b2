#pragma once

// A rule that picks a mode from where the user dictates: the identifier of the
// focused application, or the host of the page a browser shows.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/common/Json.h"
#include "core/common/Uuid.h"

namespace orvane {

struct AppRule {
    Uuid id;
    std::optional<std::string> bundleID; // compared exactly
    std::optional<std::string> urlHost;  // compared without letter case; subdomains match too
    std::string displayName;
    Uuid modeID; // need not name an existing mode

    // The nine default rules (messengers, mail, editors, terminals), each for
    // applications a Linux desktop reports. Built once per run, each with a
    // new random id.
    static const std::vector<AppRule>& defaults();

    // The mode for a page address and an application: the first rule whose
    // host matches the page's host, else the first rule whose bundle id equals
    // the application's; host rules win wherever they stand in the list.
    static std::optional<Uuid> resolve(std::span<const AppRule> rules, const std::optional<std::string>& bundleID,
        const std::optional<std::string>& url);

    // "bundleID" and "urlHost" are written only when present; "id",
    // "displayName" and "modeID" are required when reading.
    json::Value toJson() const;
    static AppRule fromJson(const json::Value& value);

    friend bool operator==(const AppRule&, const AppRule&) = default;
};

} // namespace orvane

template <>
struct std::hash<orvane::AppRule> {
    std::size_t operator()(const orvane::AppRule& rule) const noexcept;
};
