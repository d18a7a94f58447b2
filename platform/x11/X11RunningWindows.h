#pragma once

// The session's windows from the window manager's _NET_CLIENT_LIST, each
// described by its process, desktop id or class (like the frontmost
// application) and whether it is an ordinary application window.

#include <string>

#include "platform/DesktopApplications.h"

namespace orvane {

class X11RunningWindows final : public RunningWindows {
public:
    explicit X11RunningWindows(std::string displayName = {});
    ~X11RunningWindows() override;
    X11RunningWindows(const X11RunningWindows&) = delete;
    X11RunningWindows& operator=(const X11RunningWindows&) = delete;

    std::vector<RunningWindow> list() override;

private:
    std::string displayName_;
    void* display_ = nullptr; // Display*, opened on first use
};

} // namespace orvane
