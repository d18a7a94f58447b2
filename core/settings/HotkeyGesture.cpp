#include "core/settings/HotkeyGesture.h"

namespace orvane {

using Action = HotkeyGesture::Action;

Action HotkeyGesture::press(double time)
{
    if (pressedAt_)
        return Action::none; // Starting, HeldWhileLatched, Stopping: a repeated key-down
    pressedAt_ = time;
    if (!isRecording_) { // Idle
        isRecording_ = true;
        startedByThisPress_ = true;
        return Action::start;
    }
    if (style == RecordingStyle::hold) // Latched: the hotkey does not stop what it did not start
        return Action::none;
    isRecording_ = false; // Latched → Stopping
    return Action::stop;
}

Action HotkeyGesture::release(double time)
{
    if (!pressedAt_)
        return Action::none; // Idle, Latched
    const double held = time - *pressedAt_;
    const bool started = startedByThisPress_;
    pressedAt_.reset();
    startedByThisPress_ = false;
    if (!started)
        return Action::none; // HeldWhileLatched → Latched, Stopping → Idle: isRecording stays as it is

    switch (style) {
    case RecordingStyle::hybrid:
        if (held < tapThreshold)
            return Action::none; // a tap: Latched
        isRecording_ = false;
        return Action::stopIfSpoken;
    case RecordingStyle::hold: isRecording_ = false; return held < minHold ? Action::cancel : Action::stop;
    case RecordingStyle::toggle: return Action::none; // Latched
    }
    return Action::none;
}

Action HotkeyGesture::interruptedByOtherKey()
{
    if (!startedByThisPress_)
        return Action::none;
    reset(); // Starting → Idle
    return Action::cancel;
}

Action HotkeyGesture::forgetPress()
{
    const bool recording = isRecording_;
    const bool hadPress = pressedAt_.has_value();
    const bool started = startedByThisPress_;
    if (recording && style == RecordingStyle::hold) { // Starting, Latched, HeldWhileLatched
        reset();
        return Action::stop;
    }
    if (started) { // Starting in hybrid or toggle style → Latched
        pressedAt_.reset();
        startedByThisPress_ = false;
        return Action::none;
    }
    if (hadPress && !recording) // Stopping → Idle
        reset();
    return Action::none; // Idle, Latched and HeldWhileLatched in hybrid or toggle style: unchanged
}

void HotkeyGesture::reset()
{
    isRecording_ = false;
    pressedAt_.reset();
    startedByThisPress_ = false;
}

void HotkeyGesture::adoptRecording()
{
    isRecording_ = true;
    pressedAt_.reset();
    startedByThisPress_ = false;
}

} // namespace orvane
