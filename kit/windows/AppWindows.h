#pragma once

// The application's windows on the desktop: every window is shown through
// here, so that the tray application knows when it has windows open, becomes
// regular while it does (or while a hold is taken), returns to the tray when
// the last one closes, and really comes to the front when it shows one.
// Main thread only.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "core/diagnostics/AppWindowsModel.h"

namespace orvane::kit {

class AppWindows {
public:
    explicit AppWindows(Scheduler& scheduler);
    ~AppWindows();
    AppWindows(const AppWindows&) = delete;
    AppWindows& operator=(const AppWindows&) = delete;

    void setHidesAppWhenLastCloses(bool hides);
    bool hidesAppWhenLastCloses() const;

    void show(QWidget* window);
    void track(QWidget* window);
    void untrack(QWidget* window);
    // The activation sequence; `done` runs when it has finished.
    void activate(QWidget* window, std::function<void()> done = nullptr);
    void hold();
    void release();
    bool hasOpenWindows() const;
    bool isIdle() const;
    void returnToMenuBarIfIdle();
    ActivationPolicy policy() const;

private:
    class QtDesktop;
    std::unique_ptr<QtDesktop> desktop_;
    std::unique_ptr<AppWindowsModel> model_;
};

} // namespace orvane::kit
