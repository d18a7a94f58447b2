#pragma once

// The dictation controller's services made of the desktop's real parts: the
// PulseAudio recorder and sound cues, the sound effects of the audio layer
// with media pause over MPRIS, and the focus read through the window system
// and the accessibility bus. Main thread only; built once by the composition
// root.

#include <memory>

#include "app/dictation/DictationDeps.h"

namespace orvane {

class AudioDevices;
class DefaultsStore;
class Scheduler;

namespace pulse {
class PulseConnection;
}

class DesktopDictation {
public:
    // `devices`, `defaults` and `main` outlive this object.
    DesktopDictation(
        std::shared_ptr<pulse::PulseConnection> pulse, AudioDevices& devices, DefaultsStore& defaults, Scheduler& main);
    ~DesktopDictation();
    DesktopDictation(const DesktopDictation&) = delete;
    DesktopDictation& operator=(const DesktopDictation&) = delete;

    DictationDeps deps();
    // Whether a wake capture also asks Chromium-family browsers for their full tree.
    void setEnhancedChromiumAccessibility(bool on);
    // Undoes sound changes a crash left behind.
    void repairAfterCrash();
    // Finishes restores that waited for a device to come back.
    void restorePending();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace orvane
