#include "platform/x11/X11RunningWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/x11/X11Windows.h"

namespace orvane {

namespace {

bool hasAtom(Display* d, Window w, const char* property, const char* atom)
{
    const auto values = X11Windows::longs(d, w, property, XA_ATOM);
    if (!values)
        return false;
    const Atom wanted = XInternAtom(d, atom, False);
    for (unsigned long value : *values)
        if (value == wanted)
            return true;
    return false;
}

// A window without a type is a normal one; dialogs belong to an application too.
bool isRegular(Display* d, Window w)
{
    const auto types = X11Windows::longs(d, w, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    if (types && !types->empty() && !hasAtom(d, w, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL")
        && !hasAtom(d, w, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG"))
        return false;
    return !hasAtom(d, w, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR");
}

} // namespace

X11RunningWindows::X11RunningWindows(std::string displayName)
    : displayName_(std::move(displayName))
{
}

X11RunningWindows::~X11RunningWindows()
{
    if (display_)
        XCloseDisplay(static_cast<Display*>(display_));
}

std::vector<RunningWindow> X11RunningWindows::list()
{
    if (!display_)
        display_ = XOpenDisplay(displayName_.empty() ? nullptr : displayName_.c_str());
    auto* d = static_cast<Display*>(display_);
    if (!d)
        return {};
    std::vector<RunningWindow> out;
    const auto clients = X11Windows::longs(d, DefaultRootWindow(d), "_NET_CLIENT_LIST", XA_WINDOW, 4096);
    if (!clients)
        return out;
    for (unsigned long id : *clients) {
        const auto window = static_cast<Window>(id);
        if (auto app = X11Windows::describe(d, window))
            out.push_back({std::move(*app), isRegular(d, window)});
    }
    return out;
}

} // namespace orvane
