#pragma once

// The frontmost application from the window manager's _NET_ACTIVE_WINDOW, or
// without a window manager from the input focus, climbing to the top-level
// window that carries a class hint.

#include <string>

#include "platform/ActiveApplication.h"

namespace orvane {

class X11ActiveApplication final : public ActiveApplicationSource {
public:
    explicit X11ActiveApplication(std::string displayName = {});
    ~X11ActiveApplication() override;
    X11ActiveApplication(const X11ActiveApplication&) = delete;
    X11ActiveApplication& operator=(const X11ActiveApplication&) = delete;

    std::optional<ActiveApplication> frontmost() override;

private:
    std::string displayName_;
    void* display_ = nullptr; // Display*, opened on first use
};

} // namespace orvane
