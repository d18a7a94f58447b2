#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Returns the current API key of a service, or nothing; callable from any thread.
using KeyProvider = std::function<std::optional<std::string>()>;

// Calls the provider once and returns its key; throws OrvaneError::noAPIKey
// with `service` when there is no provider, no key or an empty one, so that
// nothing is ever sent without a key.
std::string requireKey(const KeyProvider& key, std::string_view service);

} // namespace orvane
