#pragma once

// Lenient readers of a service's reply object: a member that is missing or of
// another type reads as absent, so that the caller decides what that means.

#include <optional>
#include <string>
#include <string_view>

#include "core/common/Json.h"

namespace orvane::ReplyJSON {

// The member `key` when it is an array holding objects only; nullptr otherwise.
const json::Value* objectArray(const json::Value& object, std::string_view key);
// The member `key` when it is an object; nullptr otherwise.
const json::Value* objectMember(const json::Value& object, std::string_view key);
// The member `key` when it is a string; nullptr otherwise.
const std::string* stringMember(const json::Value& object, std::string_view key);
// A copy of the member `key` when it is a string; absent otherwise.
std::optional<std::string> string(const json::Value& object, std::string_view key);
// True when the member `key` is the string `expected`.
bool stringEquals(const json::Value& object, std::string_view key, std::string_view expected);

} // namespace orvane::ReplyJSON
