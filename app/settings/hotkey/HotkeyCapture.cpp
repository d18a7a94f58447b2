/*
 * Runs the single capture. begin resets the rules and installs the monitor's handler, and handle
 * maps each outcome to a beep, a result or nothing. finish tears down before the completion is
 * called.
 */
#include "app/settings/hotkey/HotkeyCapture.h"

#include <utility>

namespace orvane::settings {

HotkeyCapture& HotkeyCapture::shared()
{
    static HotkeyCapture capture;
    return capture;
}

void HotkeyCapture::begin(Completion done)
{
    cancel();
    // With no monitor the capture still counts as running, with no window, until it is cancelled.
    window_ = monitor_ ? monitor_->activeWindow() : nullptr;
    done_ = std::move(done);
    machine_.reset();
    running_ = true;
    if (monitor_)
        monitor_->install([this](const KeyEvent& event) { handle(event); });
}

void HotkeyCapture::cancel()
{
    if (running_)
        finish(std::nullopt);
}

void HotkeyCapture::handle(const KeyEvent& event)
{
    if (!running_)
        return;
    const HotkeyCaptureMachine::Outcome outcome = machine_.handle(event);
    switch (outcome.kind) {
    case HotkeyCaptureMachine::Outcome::Kind::goesOn:
        break;
    case HotkeyCaptureMachine::Outcome::Kind::refused:
        if (monitor_)
            monitor_->beep();
        break;
    case HotkeyCaptureMachine::Outcome::Kind::recorded:
        finish(outcome.spec);
        break;
    case HotkeyCaptureMachine::Outcome::Kind::cancelled:
        finish(std::nullopt);
        break;
    }
}

void HotkeyCapture::finish(std::optional<HotkeySpec> result)
{
    end();
    // The completion is moved out of done_ before it runs, so a completion that calls begin
    // installs its own without it being overwritten or run twice.
    Completion done = std::exchange(done_, {});
    if (done)
        done(result);
}

void HotkeyCapture::end()
{
    running_ = false;
    if (monitor_)
        monitor_->remove();
    window_.clear();
}

} // namespace orvane::settings
