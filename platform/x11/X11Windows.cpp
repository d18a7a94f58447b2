#include "platform/x11/X11Windows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace orvane::X11Windows {

// A property of the window as bytes (8-bit formats) or as a list of longs.
std::optional<std::vector<unsigned long>> longs(Display* d, Window w, const char* name, Atom type, long length)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(
            d, w, XInternAtom(d, name, False), 0, length, False, type, &actualType, &format, &count, &after, &data)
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


std::optional<ActiveApplication> describe(Display* d, Window window)
{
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

} // namespace orvane::X11Windows
