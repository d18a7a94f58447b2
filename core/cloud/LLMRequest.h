#pragma once

// What the language-model clients share: the key check, the JSON POST they
// send, and reading the reply object.

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "cloud/HTTPRequest.h"
#include "cloud/HTTPSession.h"
#include "cloud/KeyProvider.h"
#include "common/Json.h"

namespace orvane::LLMRequest {

// The key read from `key`; OrvaneError::noAPIKey(service) when it is absent or empty.
std::string requireKey(const KeyProvider& key, const std::string& service);

// A POST of `body` as JSON to `url` with a 60 s limit; the content type is set
// under `contentTypeName` (services differ in its letter case).
HTTPRequest jsonPost(std::string url, std::string_view contentTypeName, const json::Value& body);

// Sends the request and reads the reply as a JSON object. When `notRunningName`
// is given, a transport failure (OrvaneError::network) becomes
// OrvaneError::serviceNotRunning carrying it: the service is a local server.
json::Value send(const HTTPRequest& request, std::string_view provider, const HTTPSession& session,
    std::stop_token stop, const std::optional<std::string>& notRunningName = std::nullopt);

// The member `key` when it is an array of objects only; nullptr otherwise.
const json::Value* objectArray(const json::Value& object, std::string_view key);
// The member `key` when it is an object; nullptr otherwise.
const json::Value* objectMember(const json::Value& object, std::string_view key);
// The member `key` when it is a string; nullptr otherwise.
const std::string* stringMember(const json::Value& object, std::string_view key);
// True when the member `key` is the string `expected`.
bool memberEquals(const json::Value& object, std::string_view key, std::string_view expected);

} // namespace orvane::LLMRequest
