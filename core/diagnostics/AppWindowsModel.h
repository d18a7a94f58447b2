#pragma once

// The window bookkeeping of a tray application: which of its windows are
// open, how many holds are taken by work that needs a regular application
// without a window of its own, when the application counts as regular (its
// windows in the task bar and the focus it asks for honoured) and when it
// returns to the tray; and the short sequence of attempts that brings it to
// the front. The desktop does the rest; main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>

#include "core/common/Scheduler.h"

namespace orvane {

enum class ActivationPolicy { regular, accessory };

class AppWindowsModel {
public:
    using WindowId = std::uintptr_t;

    // What the model asks of the desktop.
    class Desktop {
    public:
        virtual ~Desktop() = default;
        virtual ActivationPolicy policy() const = 0;
        virtual void setPolicy(ActivationPolicy policy) = 0;
        // Hides the application, giving the focus back to the one before.
        virtual void hideApplication() = 0;
        // The ordinary activation request.
        virtual void requestActivation() = 0;
        // Whether the application is now the active one.
        virtual bool isActive() const = 0;
        // The stronger request, honoured by the window manager (EWMH).
        virtual void forceActivation() = 0;
        // Brings the window to the front with the focus; false when it is gone.
        virtual bool bringToFront(WindowId window) = 0;
        // Calls `closing` when the window is about to close.
        virtual void watchClose(WindowId window, std::function<void()> closing) = 0;
        virtual void unwatchClose(WindowId window) = 0;
    };

    AppWindowsModel(Desktop& desktop, Scheduler& scheduler);

    // Whether returning to the tray after the last window or hold also hides
    // the application (initially true).
    bool hidesAppWhenLastCloses = true;

    // Tracks the window, makes the application regular, brings the window to
    // the front, and starts the activation sequence without waiting for it.
    void show(WindowId window);
    // Starts tracking a window without touching the policy; a window is
    // tracked once however often it is given.
    void track(WindowId window);
    // As if the window had closed.
    void untrack(WindowId window);
    // The activation sequence; `done` runs when it has finished.
    void activate(std::optional<WindowId> window, std::function<void()> done = nullptr);
    void hold();
    // Undoes one hold; without a hold, nothing at all.
    void release();
    bool hasOpenWindows() const { return !windows_.empty(); }
    bool isIdle() const { return holds_ == 0 && windows_.empty(); }
    int holds() const { return holds_; }
    // When idle, back to the tray without hiding.
    void returnToMenuBarIfIdle();

private:
    void closed(WindowId window);
    void finish(std::optional<WindowId> window, const std::function<void()>& done);

    Desktop& desktop_;
    Scheduler& scheduler_;
    std::set<WindowId> windows_;
    std::int64_t holds_ = 0;
};

} // namespace orvane
