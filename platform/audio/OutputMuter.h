#pragma once

// Mutes the default output while a dictation records and unmutes it
// afterwards; an output the user had muted is never touched. The muted
// output is written to the defaults store before the change and removed only
// once it was unmuted. Used by one owner at a time; holds no locks.

#include <optional>
#include <string>

namespace orvane {

class AudioDevices;
class DefaultsStore;

class OutputMuter {
public:
    OutputMuter(AudioDevices& devices, DefaultsStore& store);

    void mute();
    // Unmutes what this object muted; the record stays while the output is
    // gone or the write fails, for `restorePending` to finish later.
    void restore();
    void restorePending();
    bool isActive() const { return muted_.has_value(); }

    // Start-up: unmutes an output left muted by a crash (also the older forms
    // of the record, among them a bare true for the current default output).
    static void repairAfterCrash(AudioDevices& devices, DefaultsStore& store);

private:
    AudioDevices& devices_;
    DefaultsStore& store_;
    // UID of the output this object muted.
    std::optional<std::string> muted_;
};

} // namespace orvane
