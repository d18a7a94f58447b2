#pragma once

// The application's information dictionary, fixed when it is built:
// "CFBundleName", "CFBundleShortVersionString" (the project version) and, when
// the build configuration sets ORVANE_UPDATE_FEED_URL and
// ORVANE_UPDATE_PUBLIC_KEY, the update feed's address and signing key.

#include <nlohmann/json.hpp>

namespace orvane {

nlohmann::json buildInfo();

} // namespace orvane
