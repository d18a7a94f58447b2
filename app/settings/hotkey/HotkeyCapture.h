#pragma once

// The one hotkey recording of the application. While it runs, a key monitor
// takes every key press of the application (nothing reaches the window's
// controls) and feeds the capture rules; the first accepted gesture, Escape,
// or a cancel ends it. The monitor is removed before the completion runs, so
// a completion may begin the next capture. Main thread only.

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include "app/settings/hotkey/HotkeyCaptureMachine.h"

namespace orvane::settings {

class HotkeyCapture {
public:
    using Completion = std::function<void(std::optional<HotkeySpec>)>;

    // Where the keys come from while a capture runs (the Qt application's
    // key events, or a test's).
    class KeyMonitor {
    public:
        virtual ~KeyMonitor() = default;
        // From now on every key event of the application goes to the handler
        // and no further.
        virtual void install(std::function<void(const KeyEvent&)> handler) = 0;
        virtual void remove() = 0;
        // The refusal sound.
        virtual void beep() = 0;
        // The application's active window now; nullptr when none.
        virtual QObject* activeWindow() = 0;
    };

    // The application's capture.
    static HotkeyCapture& shared();

    // The monitor used from now on (not owned); none makes begin() record nothing.
    void setMonitor(KeyMonitor* monitor) { monitor_ = monitor; }

    // Cancels a running capture (its completion gets nothing), then records
    // with this completion in the active window.
    void begin(Completion done);
    // Ends a running capture; its completion gets nothing. Nothing when idle.
    void cancel();
    bool isRunning() const { return running_; }
    // The window the running capture began in; nullptr when idle or gone.
    QObject* window() const { return window_.data(); }

    void handle(const KeyEvent& event);

private:
    void finish(std::optional<HotkeySpec> result);
    void end();

    KeyMonitor* monitor_ = nullptr;
    HotkeyCaptureMachine machine_;
    bool running_ = false;
    QPointer<QObject> window_;
    Completion done_;
};

} // namespace orvane::settings
