#pragma once

// The applications a user can pick from in the settings: those with a
// window in the session now, and those installed (their desktop entries).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ActiveApplication.h"

namespace orvane {

struct RunningWindow {
    ActiveApplication app;
    // An ordinary application window: not a panel, dock, desktop or a window
    // kept off the task bar.
    bool regular = true;
    friend bool operator==(const RunningWindow&, const RunningWindow&) = default;
};

class RunningWindows {
public:
    virtual ~RunningWindows() = default;
    // The session's top-level windows in the window manager's order; empty
    // when there is no display or no window manager.
    virtual std::vector<RunningWindow> list() = 0;
};

struct InstalledApplication {
    std::string desktopID; // the entry's file name without ".desktop"
    std::string name;      // its Name=
    std::string icon;      // its Icon=: a theme icon name or an absolute path; empty when none
    friend bool operator==(const InstalledApplication&, const InstalledApplication&) = default;
};

class InstalledApplications {
public:
    virtual ~InstalledApplications() = default;
    // The application whose desktop id or StartupWMClass is this (letter case
    // ignored); none when no desktop entry has it.
    virtual std::optional<InstalledApplication> find(std::string_view idOrClass) = 0;
};

} // namespace orvane
