/*
 * Reads X11 state through the Xlib display of Qt's xcb platform, and without that display each
 * function treats the platform as not X11. A workspace change is detected by selecting property
 * changes on the root window and matching the _NET_CURRENT_DESKTOP atom among Qt's native events.
 */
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

class WorkspaceFilter final : public QAbstractNativeEventFilter {
public:
    std::vector<std::function<void()>> listeners;
    xcb_atom_t currentDesktop = XCB_ATOM_NONE;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || currentDesktop == XCB_ATOM_NONE)
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // The top bit of response_type marks events sent by another client; masking it off matches
        // those property notifications too.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
        if (notify->atom == currentDesktop)
            for (auto& listener : listeners)
                listener();
        // Always returns false, so Qt still handles every event.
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
    // A compositing manager owns the _NET_WM_CM_Sn selection for screen n, so an owner means a
    // compositor is running.
    return XGetSelectionOwner(d, atom(d, name.c_str())) != None;
}

void onWorkspaceChanged(std::function<void()> changed)
{
    Display* d = display();
    if (!d || !qApp)
        return;
    // One filter is created on the first call and never removed; later calls only add listeners.
    static WorkspaceFilter* filter = nullptr;
    if (!filter) {
        filter = new WorkspaceFilter;
        filter->currentDesktop = static_cast<xcb_atom_t>(atom(d, "_NET_CURRENT_DESKTOP"));
        Window root = DefaultRootWindow(d);
        XWindowAttributes attributes;
        XGetWindowAttributes(d, root, &attributes);
        // ORs PropertyChangeMask into the mask this client already selects on the root window, so
        // earlier selections are kept. The flush sends the request at once.
        XSelectInput(d, root, attributes.your_event_mask | PropertyChangeMask);
        XFlush(d);
        qApp->installNativeEventFilter(filter);
    }
    filter->listeners.push_back(std::move(changed));
}

} // namespace orvane::overlay::X11Desktop
