#include "platform/x11/X11ActiveApplication.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/x11/X11Windows.h"

namespace orvane {

X11ActiveApplication::X11ActiveApplication(std::string displayName)
    : displayName_(std::move(displayName))
{
}

X11ActiveApplication::~X11ActiveApplication()
{
    if (display_)
        XCloseDisplay(static_cast<Display*>(display_));
}

std::optional<ActiveApplication> X11ActiveApplication::frontmost()
{
    if (!display_)
        display_ = XOpenDisplay(displayName_.empty() ? nullptr : displayName_.c_str());
    auto* d = static_cast<Display*>(display_);
    if (!d)
        return std::nullopt;
    const Window root = DefaultRootWindow(d);

    Window window = 0;
    if (auto active = X11Windows::longs(d, root, "_NET_ACTIVE_WINDOW", XA_WINDOW); active && !active->empty())
        window = static_cast<Window>(active->front());
    if (!window) {
        int revert = 0;
        XGetInputFocus(d, &window, &revert);
        // Climb from the focus to the top-level window that names its class.
        while (window && window != root && window != PointerRoot && !X11Windows::hasClass(d, window)) {
            Window rootReturn = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(d, window, &rootReturn, &parent, &children, &count))
                break;
            if (children)
                XFree(children);
            window = parent;
        }
        if (window == root || window == PointerRoot)
            window = 0;
    }
    if (!window)
        return std::nullopt;
    return X11Windows::describe(d, window);
}

} // namespace orvane
