#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/Dates.h"
#include "core/settings/KnownMic.h"

namespace orvane::MicPriority {

// The id of the entry that stands for the system's default input.
inline constexpr std::string_view systemDefaultID = "system-default";
// The beginning of year 1, in seconds since 2001-01-01.
inline constexpr Date distantPast = -63113904000.0;

// The special entry: no name, not Bluetooth, last seen in the distant past.
KnownMic systemDefault();

// The device to record from: the first connected entry above the special
// entry; absent means the system's default input.
std::optional<std::string> pick(const std::vector<KnownMic>& priority, const std::set<std::string>& connectedUIDs);

// Refreshes the stored list from the connected devices: known devices get
// their new name, Bluetooth flag and `now` in place; new ones are inserted just
// above the special entry, which is appended when missing.
std::vector<KnownMic> merge(std::vector<KnownMic> list, const std::vector<KnownMic>& connected, Date now);

} // namespace orvane::MicPriority
