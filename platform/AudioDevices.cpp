/*
 * Looks devices up in a single inputDevices() list, by UID first and then by the default input's
 * id.
 */
#include "platform/AudioDevices.h"

namespace orvane {

std::optional<AudioInputDevice> AudioDevices::device(const std::string& uid)
{
    for (auto& d : inputDevices())
        if (d.uid == uid)
            return d;
    return std::nullopt;
}

std::optional<AudioInputDevice> AudioDevices::current(const std::optional<std::string>& selectedUID)
{
    auto devices = inputDevices();
    if (selectedUID)
        for (auto& d : devices)
            if (d.uid == *selectedUID)
                return d;
    // A selected UID that is not connected falls back to the default; a default id missing from
    // the list gives none.
    auto id = defaultInput();
    if (!id)
        return std::nullopt;
    for (auto& d : devices)
        if (d.id == *id)
            return d;
    return std::nullopt;
}

} // namespace orvane
