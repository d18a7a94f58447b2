#pragma once

// What the release-notes window shows and when: after an update, once, the
// notes of every version the user has not seen; on request, every released
// version. The window itself belongs to the user interface; these are its rules.

#include "core/changelog/Changelog.h"
#include "core/changelog/WhatsNewTracker.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvane::WhatsNew {

// The running version: the information dictionary's
// "CFBundleShortVersionString" when it is a string, else "0".
std::string currentVersion(const nlohmann::json& info);

// The application's name: "CFBundleName" when it is a string, else empty.
std::string applicationName(const nlohmann::json& info);

// A fresh installation starts with the current version as seen: stores
// `current` when nothing is stored yet.
void rememberIfFresh(WhatsNewTracker& tracker, std::string_view current);

// The releases to show after start-up (empty: show nothing): those newer than
// the last seen version and not newer than `current`, none when nothing was
// stored or there is no changelog. Stores `current` as seen in every case.
std::vector<Changelog::Release> takeUpdate(
    const std::optional<Changelog>& changelog, WhatsNewTracker& tracker, std::string_view current);

// Whether takeUpdate would show anything; stores nothing.
bool hasUpdate(const std::optional<Changelog>& changelog, const WhatsNewTracker& tracker, std::string_view current);

// Every released release, for the change history (empty without a changelog).
std::vector<Changelog::Release> history(const std::optional<Changelog>& changelog);

// The window's heading: "<title> in <application>" (localized), or the title
// alone when the application has no name.
std::string heading(std::string_view title, std::string_view applicationName);

// The module's texts by their English keys ("What's New…", "What's New",
// "Change History", "%@ in %@", "Nothing here yet.", "Version %@", "Got It"),
// in Russian; the key itself when the table has no entry.
std::string localized(std::string_view key);

// The pattern with each "%@" replaced by the next argument (an empty text
// once the arguments run out).
std::string format(std::string_view pattern, std::initializer_list<std::string_view> arguments);

} // namespace orvane::WhatsNew
