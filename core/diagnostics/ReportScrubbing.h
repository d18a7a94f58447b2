#pragma once

// What the error reporter does to texts before they leave the machine, and
// the key that groups reports whose messages differ only in numbers.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/common/Json.h"
#include "core/diagnostics/ReportEvent.h"

namespace orvane::ReportScrubbing {

// Every run of digits, with an optional "." or "," and more digits, becomes
// "#" (any decimal digit counts).
std::string numbersMasked(std::string_view message);
// The first 120 characters of the masked message.
std::string messageKey(std::string_view message);
// "<group>|<messageKey>".
std::string reportKey(std::string_view message, std::string_view group);

// The first `limit` user-perceived characters and "…" when the text is longer.
std::string truncated(std::string_view text, std::size_t limit);

// Home folders redacted (Log::redactingUserPaths).
std::string redacted(std::string_view text);
// Texts redacted at any depth (object values and array elements); keys,
// numbers and booleans unchanged.
json::Value redactedValue(const json::Value& value);

// The before-send hook: clears the user and the computer's name, redacts and
// cuts the message, the exceptions, every stack trace, the images, the
// breadcrumbs, the extra data, the contexts, the tags and the fingerprint.
void scrub(ReportEvent& event);
// The before-breadcrumb hook: the message redacted and cut to 300.
void scrub(Breadcrumb& breadcrumb);

} // namespace orvane::ReportScrubbing
