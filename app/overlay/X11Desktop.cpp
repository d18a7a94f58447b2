#include "app/overlay/X11Desktop.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

#include <memory>
#include <vector>

namespace orvane::overlay::X11Desktop {

namespace {

Display* display()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

Atom atom(Display* d, const char* name)
{
    return XInternAtom(d, name, False);
}

std::optional<unsigned long> windowProperty(Display* d, Window w, Atom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) != Success)
        return std::nullopt;
    std::optional<unsigned long> value;
    if (data && count == 1 && format == 32)
        value = *reinterpret_cast<unsigned long*>(data);
    if (data)
        XFree(data);
    return value;
}

class WorkspaceFilter final : public QAbstractNativeEventFilter {
public:
    std::vector<std::function<void()>> listeners;
    xcb_atom_t currentDesktop = XCB_ATOM_NONE;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || currentDesktop == XCB_ATOM_NONE)
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
        if (notify->atom == currentDesktop)
            for (auto& listener : listeners)
                listener();
        return false;
    }
};

} // namespace

bool available()
{
    return display() != nullptr;
}

bool compositorRunning()
{
    Display* d = display();
    if (!d)
        return true; // another platform: let it decide about translucency
    std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(d));
    return XGetSelectionOwner(d, atom(d, name.c_str())) != None;
}

void makeSticky(QWidget& window)
{
    Display* d = display();
    if (!d)
        return;
    Window w = static_cast<Window>(window.winId());
    long all = 0xFFFFFFFF;
    XChangeProperty(
        d, w, atom(d, "_NET_WM_DESKTOP"), XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&all), 1);
    Atom states[] = {atom(d, "_NET_WM_STATE_STICKY"), atom(d, "_NET_WM_STATE_ABOVE"),
        atom(d, "_NET_WM_STATE_SKIP_TASKBAR"), atom(d, "_NET_WM_STATE_SKIP_PAGER")};
    XChangeProperty(
        d, w, atom(d, "_NET_WM_STATE"), XA_ATOM, 32, PropModeAppend, reinterpret_cast<unsigned char*>(states), 4);
    XFlush(d);
}

std::optional<QRect> activeWindowGeometry()
{
    Display* d = display();
    if (!d)
        return std::nullopt;
    Window root = DefaultRootWindow(d);
    auto active = windowProperty(d, root, atom(d, "_NET_ACTIVE_WINDOW"));
    if (!active || *active == 0)
        return std::nullopt;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, *active, &attributes))
        return std::nullopt;
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(d, *active, root, 0, 0, &x, &y, &child);
    return QRect(x, y, attributes.width, attributes.height);
}

void onWorkspaceChanged(std::function<void()> changed)
{
    Display* d = display();
    if (!d || !qApp)
        return;
    static WorkspaceFilter* filter = nullptr;
    if (!filter) {
        filter = new WorkspaceFilter;
        filter->currentDesktop = static_cast<xcb_atom_t>(atom(d, "_NET_CURRENT_DESKTOP"));
        Window root = DefaultRootWindow(d);
        XWindowAttributes attributes;
        XGetWindowAttributes(d, root, &attributes);
        XSelectInput(d, root, attributes.your_event_mask | PropertyChangeMask);
        XFlush(d);
        qApp->installNativeEventFilter(filter);
    }
    filter->listeners.push_back(std::move(changed));
}

} // namespace orvane::overlay::X11Desktop
