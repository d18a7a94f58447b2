#pragma once

// The changes to the system's sound made while a dictation records: a louder
// microphone, other sound paused, lowered or muted; all undone at the end.

#include <optional>
#include <string>

#include "core/settings/SettingsSections.h"

namespace orvane {

class AudioEffects {
public:
    virtual ~AudioEffects() = default;
    // Raises the input volume of the device (none: the default input) to the target 0...1.
    virtual void boostInput(const std::optional<std::string>& deviceUID, float target) = 0;
    // Pauses media, lowers or mutes the output, as the action says.
    virtual void quietPlayback(PlaybackAction action) = 0;
    // Undoes everything changed so far; a second call changes nothing.
    virtual void restoreAll() = 0;
};

} // namespace orvane
