#pragma once

// What the language-model clients share: the JSON POST they send, and
// sending it for a reply object.

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/http/HTTPRequest.h"
#include "core/http/HTTPSession.h"
#include "core/common/Json.h"

namespace orvane::LLMRequest {

// A POST of `body` as JSON to `url` with a 60 s limit; the content type is set
// under `contentTypeName` (services differ in its letter case).
HTTPRequest jsonPost(std::string url, std::string_view contentTypeName, const json::Value& body);

// Sends the request and reads the reply as a JSON object. When `notRunningName`
// is given, a transport failure (OrvaneError::network) becomes
// OrvaneError::serviceNotRunning carrying it: the service is a local server.
json::Value send(const HTTPRequest& request, std::string_view provider, const HTTPSession& session,
    std::stop_token stop, const std::optional<std::string>& notRunningName = std::nullopt);

} // namespace orvane::LLMRequest
