#include "platform/x11/X11ActiveApplication.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <optional>
#include <vector>

namespace orvane {

namespace {

// A property of the window as bytes (8-bit formats) or as a list of longs.
std::optional<std::vector<unsigned long>> longs(Display* d, Window w, const char* name, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(
            d, w, XInternAtom(d, name, False), 0, 64, False, type, &actualType, &format, &count, &after, &data)
            != Success
        || !data)
        return std::nullopt;
    std::optional<std::vector<unsigned long>> out;
    if (format == 32 && count > 0) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        out = std::vector<unsigned long>(values, values + count);
    }
    XFree(data);
    return out;
}

std::string text(Display* d, Window w, const char* name)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, AnyPropertyType, &actualType, &format,
            &count, &after, &data)
            != Success
        || !data)
        return {};
    std::string out = format == 8 ? std::string(reinterpret_cast<const char*>(data), count) : std::string();
    XFree(data);
    return out;
}

bool hasClass(Display* d, Window w)
{
    XClassHint hint{};
    if (!XGetClassHint(d, w, &hint))
        return false;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return true;
}

} // namespace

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
    if (auto active = longs(d, root, "_NET_ACTIVE_WINDOW", XA_WINDOW); active && !active->empty())
        window = static_cast<Window>(active->front());
    if (!window) {
        int revert = 0;
        XGetInputFocus(d, &window, &revert);
        // Climb from the focus to the top-level window that names its class.
        while (window && window != root && window != PointerRoot && !hasClass(d, window)) {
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

    ActiveApplication app;
    if (auto pid = longs(d, window, "_NET_WM_PID", XA_CARDINAL); pid && !pid->empty())
        app.pid = static_cast<std::int32_t>(pid->front());
    XClassHint hint{};
    if (XGetClassHint(d, window, &hint)) {
        app.windowClass = hint.res_class ? hint.res_class : "";
        app.appID = hint.res_name ? hint.res_name : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    for (const char* desktopID : {"_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"})
        if (std::string id = text(d, window, desktopID); !id.empty()) {
            app.appID = id;
            break;
        }
    app.name = app.windowClass.empty() ? text(d, window, "_NET_WM_NAME") : app.windowClass;
    if (app.pid == 0 && app.appID.empty() && app.windowClass.empty())
        return std::nullopt;
    return app;
}

} // namespace orvane
