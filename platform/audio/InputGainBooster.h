#pragma once

// Raises the microphone's input volume for the length of a dictation and
// puts it back afterwards. The volume before the boost is written to the
// defaults store before the change and removed only once it was put back,
// so a crash or an unplugged microphone never leaves it boosted for good.
// Used by one owner at a time; holds no locks.

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

class AudioDevices;
class DefaultsStore;

class InputGainBooster {
public:
    InputGainBooster(AudioDevices& devices, DefaultsStore& store);

    // Boosts the selected microphone (none: the system default input) to
    // `target` when it is more than 0.01 below it. Does nothing while a
    // boost is active.
    void boost(const std::optional<std::string>& deviceUID, float target);
    // Puts the volume back; the record stays while the microphone is gone or
    // the write fails, for `restorePending` to finish later.
    void restore();
    // Finishes a restore that could not be made earlier (the microphone was
    // unplugged); call it when the devices change. Does nothing while active.
    void restorePending();
    bool isActive() const { return active_.has_value(); }

    // Start-up: undoes a boost left behind by a crash, when the microphone is
    // connected; the record is kept until that succeeds.
    static void repairAfterCrash(AudioDevices& devices, DefaultsStore& store);

private:
    struct Active {
        std::uint32_t id = 0;
        std::string uid;
        float volume = 0;
    };

    AudioDevices& devices_;
    DefaultsStore& store_;
    std::optional<Active> active_;
};

} // namespace orvane
