#pragma once

#include <string>

#include "core/common/Dates.h"
#include "core/common/Json.h"

namespace orvane {

// A microphone in the user's priority list.
struct KnownMic {
    std::string id;   // the device's unique id, or MicPriority::systemDefaultID
    std::string name; // as last seen
    bool isBluetooth = false;
    Date lastSeen = 0; // when it was last seen connected

    // All four keys are written and required; "lastSeen" as seconds since
    // 2001-01-01 (a non-finite date is written as the distant past, with a warning).
    json::Value toJson() const;
    static KnownMic fromJson(const json::Value& value); // throws OrvaneError::badResponse

    friend bool operator==(const KnownMic&, const KnownMic&) = default;
};

} // namespace orvane

template <>
struct std::hash<orvane::KnownMic> {
    std::size_t operator()(const orvane::KnownMic&) const noexcept;
};
