/*
 * Keeps the user's ordered microphone list, in which the special system-default entry separates
 * the devices chosen above it from those only remembered below it. merge refreshes the list from
 * what is connected, and pick walks it from the top.
 */
#include "core/settings/MicPriority.h"

#include <algorithm>

namespace orvane::MicPriority {

KnownMic systemDefault()
{
    return KnownMic{.id = std::string(systemDefaultID), .name = "", .isBluetooth = false, .lastSeen = distantPast};
}

std::optional<std::string> pick(const std::vector<KnownMic>& priority, const std::set<std::string>& connectedUIDs)
{
    // Reaching the special entry ends the search, so connected devices below it are never picked.
    // Example: [A, system-default, B] with only B connected gives nullopt.
    for (const auto& mic : priority) {
        if (mic.id == systemDefaultID)
            return std::nullopt;
        if (connectedUIDs.contains(mic.id))
            return mic.id;
    }
    return std::nullopt;
}

std::vector<KnownMic> merge(std::vector<KnownMic> list, const std::vector<KnownMic>& connected, Date now)
{
    auto withID = [&list](std::string_view id) {
        return std::find_if(list.begin(), list.end(), [&](const KnownMic& m) { return m.id == id; });
    };
    // With the special entry in place, the insert below always has a position to insert before.
    if (withID(systemDefaultID) == list.end())
        list.push_back(systemDefault());

    for (const auto& device : connected) {
        if (auto known = withID(device.id); known != list.end()) {
            known->name = device.name;
            known->isBluetooth = device.isBluetooth;
            known->lastSeen = now;
        } else {
            KnownMic seen = device;
            seen.lastSeen = now;
            // withID is searched again on each pass because every insert moves the special entry
            // down and invalidates earlier iterators.
            list.insert(withID(systemDefaultID), std::move(seen));
        }
    }
    return list;
}

} // namespace orvane::MicPriority
