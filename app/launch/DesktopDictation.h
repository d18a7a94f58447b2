#pragma once

// The dictation controller's services made of the desktop's real parts: the
// PulseAudio recorder and sound cues, the sound effects of the audio layer with media pause
// over MPRIS, the focus read through the window system and the accessibility
// bus, the Qt clipboard, keys posted through XTest, text insertion, the
// selection, the correction watch, and the processing road (recognition over
// the model manager, the modes' text steps) whose blocking work runs on a
// serial queue of its own. Main thread only; built once by the composition root.

#include <memory>

#include "app/dictation/DictationDeps.h"
#include "platform/KeyboardHold.h"

namespace orvane {

class AudioDevices;
class DefaultsStore;
class DictationController;
class KeychainStore;
class MainThreadDispatcher;
class ModelManager;
class OwnKeyLedger;
class Scheduler;

namespace pulse {
class PulseConnection;
}

class DesktopDictation {
public:
    // `devices`, `defaults` and `main` outlive this object; `ownKeys` is the
    // hotkey tap's ledger, so the keys posted here never trigger a hotkey.
    DesktopDictation(std::shared_ptr<pulse::PulseConnection> pulse, AudioDevices& devices, DefaultsStore& defaults,
        Scheduler& main, std::shared_ptr<OwnKeyLedger> ownKeys);
    ~DesktopDictation();
    DesktopDictation(const DesktopDictation&) = delete;
    DesktopDictation& operator=(const DesktopDictation&) = delete;

    DictationDeps deps();
    // Gives the controller its processing road: recognition through `models`
    // (asked on the main thread through `mainThread`) and the modes' text
    // steps with the language models whose keys are in `keys`. All of them
    // outlive the road's work (see `settle`).
    void connectRoad(
        DictationController& controller, ModelManager& models, MainThreadDispatcher& mainThread, KeychainStore& keys);
    // Runs the main thread's event loop until the road's work queued so far
    // has ended, at most `seconds`: the work may wait for an answer of the
    // main thread. Whether it ended.
    bool settle(double seconds);
    // Whether a capture also wakes the enhanced tree of Chromium-family browsers.
    void setEnhancedChromiumAccessibility(bool on);
    // Our hotkey grab (it outlives this object): insertions wait it out, and
    // focus reads during it take the element focused before it. Reads the
    // focus once now, so that a hotkey pressed before any focus change is
    // reported still finds its field.
    void setKeyboardHold(KeyboardHold& hold);
    // Undoes sound changes a crash left behind.
    void repairAfterCrash();
    // Finishes restores that waited for a device to come back.
    void restorePending();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace orvane
