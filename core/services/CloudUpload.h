#pragma once

// The road every cloud speech upload shares: an authorised POST with a 60 s
// time-out, sent once, its reply read as a JSON object.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/http/APIAccess.h"
#include "core/http/HTTPRequest.h"
#include "core/http/HTTPSession.h"
#include "core/common/Json.h"

namespace orvane::CloudUpload {

inline constexpr double timeoutSeconds = 60;

HTTPRequest post(const APIAccess& access, std::string url, std::string_view key, std::string contentType,
    std::vector<std::uint8_t> body);

// Sends with the service's name as the provider of errors and returns the
// reply object; every failure of the HTTP layer passes through unchanged.
json::Value send(const HTTPRequest& request, const APIAccess& access, const HTTPSession& session, std::stop_token stop);

} // namespace orvane::CloudUpload
