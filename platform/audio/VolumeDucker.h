#pragma once

// Lowers the default output's volume while a dictation records and puts it
// back afterwards. The volume before ducking is written to the defaults store
// before the change and removed only once it was put back. Used by one owner
// at a time; holds no locks.

#include <optional>
#include <string>

namespace orvane {

class AudioDevices;
class DefaultsStore;

class VolumeDucker {
public:
    VolumeDucker(AudioDevices& devices, DefaultsStore& store);

    // Sets the default output to factor × its volume; an output at 0.05 or
    // below is left alone. Does nothing while ducked.
    void duck(float factor);
    // Puts the volume back; the record stays while the output is gone or the
    // write fails, for `restorePending` to finish later.
    void restore();
    // Finishes a restore that could not be made earlier; does nothing while ducked.
    void restorePending();
    bool isActive() const { return saved_.has_value(); }

    // Start-up: undoes ducking left behind by a crash (also the older forms of
    // the record, among them a bare number for the current default output).
    static void repairAfterCrash(AudioDevices& devices, DefaultsStore& store);

private:
    struct Saved {
        std::string uid;
        float volume = 0;
    };

    AudioDevices& devices_;
    DefaultsStore& store_;
    std::optional<Saved> saved_;
};

} // namespace orvane
