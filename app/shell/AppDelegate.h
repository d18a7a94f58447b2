#pragma once

// The application's delegate: runs the launch sequence, the quit sequence
// (also on SIGTERM and at the end of the desktop session), the reopen
// behaviour, and hands on the links and files opened with the application,
// whether they came with this start or were forwarded by a second one.
// Main thread only; the windows, the tray and the reports reach it through
// hooks so that it stays free of the toolkit.

#include <functional>
#include <string>
#include <vector>

#include "app/shell/AppModel.h"
#include "app/shell/LaunchRequest.h"

namespace orvane {

class AppDelegate {
public:
    struct Hooks {
        // Shows a window by identifier ("settings", "onboarding", "history").
        std::function<void(const std::string&)> showWindow;
        // Gives the developer tools the chance to claim the run; true: claimed.
        std::function<bool()> toolsClaimRun;
        // Points the window manager at the root model (a run the tools
        // claimed never does).
        std::function<void()> attachWindows;
        // Installs the report providers (state of the application, model files).
        std::function<void()> installReportProviders;
        // Creates the tray icon and its menu.
        std::function<void()> createStatusMenu;
        // Waits at most this many seconds for queued error reports to leave.
        std::function<void(double)> flushReports;
        // Saves what the windows still open keep of themselves (their place
        // and size) before the application goes.
        std::function<void()> saveWindows;
    };

    AppDelegate(AppModel& app, Hooks hooks);
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // Returns false when the developer tools claimed the run.
    bool didFinishLaunching();
    // Once, however the process is asked to end.
    void willTerminate();
    bool hasTerminated() const { return terminated_; }
    // The application was started again with nothing to open: the settings.
    void reopen();
    // Links or files opened with the application; only the first one counts.
    void open(const std::vector<std::string>& urls);
    // A request of this start or of a second one.
    void handle(const LaunchRequest& request);

private:
    AppModel& app_;
    Hooks hooks_;
    bool launched_ = false;
    bool terminated_ = false;
};

} // namespace orvane
