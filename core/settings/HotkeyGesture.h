#pragma once

// Turns the presses and releases of a dictation hotkey into what the dictation
// should do, by recording style. Event times are seconds on any monotonic
// clock; the machine never reads a clock itself.
//
// States (isRecording, pending press, started by that press):
//   Idle             (false, none,    false)
//   Starting         (true,  present, true)   the pending press started the recording
//   Latched          (true,  none,    false)  recording hands-free until the next press
//   HeldWhileLatched (true,  present, false)  hold style: a press during a latched recording
//   Stopping         (false, present, false)  the pending press stopped the recording

#include <optional>

#include "core/settings/StoredEnums.h"

namespace orvane {

class HotkeyGesture {
public:
    enum class Action { none, start, stop, cancel, stopIfSpoken };

    explicit HotkeyGesture(RecordingStyle style)
        : style(style)
    {
    }

    RecordingStyle style;
    double tapThreshold = 0.6; // hybrid: a press released sooner is a tap
    double minHold = 0.15;     // hold: a press released sooner cancels

    bool isRecording() const { return isRecording_; }

    // Key-down of the hotkey at `time`. A further key-down while a press is
    // pending (key repeat) changes nothing.
    Action press(double time);
    // Key-up of the hotkey at `time`. Held times are compared strictly: a
    // press held exactly the threshold is not shorter than it.
    Action release(double time);
    // Another key went down while a lone-modifier hotkey was held: the user is
    // typing a combination; cancels a recording that this press started.
    Action interruptedByOtherKey();
    // A key-down arrived while the previous press was still pending (its
    // release was lost).
    Action forgetPress();
    // Back to Idle.
    void reset();
    // A recording started by other means: the next press stops it (in hybrid
    // and toggle style).
    void adoptRecording();

    friend bool operator==(const HotkeyGesture&, const HotkeyGesture&) = default;

private:
    bool isRecording_ = false;
    std::optional<double> pressedAt_;
    bool startedByThisPress_ = false;
};

} // namespace orvane
