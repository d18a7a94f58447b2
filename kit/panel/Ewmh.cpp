/*
 * Talks to the X11 server directly through Qt's xcb connection: it sets window-manager hints on a
 * panel before the panel maps, clears the input region of the frame around a window, asks for
 * activation, and reads which application is in front and which windows it shows. Each public
 * function first gets the connection, which is null on any other platform, and returns early then.
 * Atoms are interned on every call, each as a blocking round trip. Property reads go through
 * cardinals, which returns an empty vector on any mismatch, so callers only test for emptiness.
 */
#include "kit/panel/Ewmh.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>
#include <xcb/xcb.h>

namespace orvane::kit::Ewmh {

namespace {

// Null before the application object exists and on any platform but xcb; every public function's
// early return rests on this check.
xcb_connection_t* connection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// xcb replies are allocated with malloc and must be released with free; Reply ties that release to
// scope.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Blocks until the server answers; only_if_exists is 0, so an unknown name is created, and
// XCB_ATOM_NONE comes back only when the request fails.
xcb_atom_t atom(xcb_connection_t* c, std::string_view name)
{
    auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data());
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Takes the root of the first screen the server lists.
xcb_window_t rootWindow(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// Reads up to 4096 32-bit items from offset 0; another format, another type or a failed request
// gives an empty vector. The value length is in bytes, so a list of three windows gives 12 bytes
// and three entries.
std::vector<std::uint32_t> cardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    auto cookie = xcb_get_property(c, 0, window, property, type, 0, 4096);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->format != 32 || reply->type != type)
        return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<std::uint32_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

// The size comes from the geometry request and the origin from translating the window's point (0,
// 0) into root coordinates; if either request fails, nothing is returned.
std::optional<QRect> frameOf(xcb_connection_t* c, xcb_window_t window, xcb_window_t root)
{
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!geometry)
        return std::nullopt;
    Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr));
    if (!origin)
        return std::nullopt;
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

// Viewable means the window and all its ancestors are mapped.
bool isViewable(xcb_connection_t* c, xcb_window_t window)
{
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

} // namespace

bool available()
{
    return connection() != nullptr;
}

void prepareFloating(QWindow* window, bool above)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // 0xFFFFFFFF is the EWMH desktop value meaning every desktop.
    const std::uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(
        c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    // Qt merges its own states into what stands here when it maps the window.
    std::vector<xcb_atom_t> states{
        atom(c, "_NET_WM_STATE_STICKY"), atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    if (above)
        states.push_back(atom(c, "_NET_WM_STATE_ABOVE"));
    // Replace mode overwrites any state list set earlier on this window, so ABOVE is gone again
    // when `above` is false.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
        static_cast<std::uint32_t>(states.size()), states.data());
    // Flushing sends the requests now, before Qt maps the window.
    xcb_flush(c);
}

void dropFrameInput(QWindow* window)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    // XFixes is reached through Xlib, so the Xlib display of the same connection is needed as
    // well.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return;
    // Climb to the root's child: the frame the window manager put around us.
    xcb_window_t top = static_cast<xcb_window_t>(window->winId());
    // Walks up parent by parent; it stops at the window whose parent is the root, or when a query
    // fails.
    for (;;) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr));
        if (!tree || tree->parent == XCB_WINDOW_NONE || tree->parent == tree->root)
            break;
        top = tree->parent;
    }
    // No frame was found above the window, so there is nothing to change; the window's own input
    // region is left to Qt.
    if (top == static_cast<xcb_window_t>(window->winId()))
        return;
    int eventBase = 0;
    int errorBase = 0;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase))
        return;
    // An input shape made from an empty region gives the frame no input area at all, so pointer
    // events reach whatever lies below; the region is no longer needed once it is set.
    XserverRegion empty = XFixesCreateRegion(display, nullptr, 0);
    XFixesSetWindowShapeRegion(display, top, ShapeInput, 0, 0, empty);
    XFixesDestroyRegion(display, empty);
    XFlush(display);
}

void forceActivate(QWindow* window)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    // The zero initialisation leaves the unused data words at 0, including the one for the
    // requester's currently active window.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window->winId());
    message.type = atom(c, "_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2; // a pager: the user asked for it
    message.data.data32[1] = XCB_CURRENT_TIME;
    // The message goes to the root window with both substructure masks, where the window manager
    // selects such events; propagate is 0.
    xcb_send_event(c, 0, rootWindow(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

std::optional<std::uint32_t> activeWindow()
{
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    auto active = cardinals(c, rootWindow(c), atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    // A window id of 0 counts as no active window.
    if (active.empty() || active.front() == 0)
        return std::nullopt;
    return active.front();
}

std::optional<FrontmostApplication> frontmostApplication()
{
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    const xcb_window_t root = rootWindow(c);
    auto active = activeWindow();
    if (!active)
        return std::nullopt;
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    // Without _NET_WM_PID on the active window the application cannot be identified, so nothing is
    // returned.
    auto pid = cardinals(c, *active, pidAtom, XCB_ATOM_CARDINAL);
    if (pid.empty())
        return std::nullopt;

    FrontmostApplication app;
    app.pid = pid.front();
    const xcb_atom_t typeAtom = atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t normal = atom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
    const xcb_atom_t stateAtom = atom(c, "_NET_WM_STATE");
    const xcb_atom_t hidden = atom(c, "_NET_WM_STATE_HIDDEN");
    auto stacking = cardinals(c, root, atom(c, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    // The stacking list runs bottom to top; callers want front to back.
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
        const xcb_window_t window = *it;
        auto owner = cardinals(c, window, pidAtom, XCB_ATOM_CARDINAL);
        // Only windows of the same process as the active window count, so the result may include
        // windows other than the active one.
        if (owner.empty() || owner.front() != app.pid)
            continue;
        auto types = cardinals(c, window, typeAtom, XCB_ATOM_ATOM);
        // A window with no type property counts as normal; only the first listed type is compared.
        if (!types.empty() && types.front() != normal)
            continue;
        auto states = cardinals(c, window, stateAtom, XCB_ATOM_ATOM);
        // Hidden and unmapped windows are left out, and so is any window whose frame cannot be
        // read. The list may therefore be empty while the application is still returned.
        if (std::find(states.begin(), states.end(), hidden) != states.end() || !isViewable(c, window))
            continue;
        if (auto frame = frameOf(c, window, root))
            app.windows.push_back({window, *frame});
    }
    return app;
}

} // namespace orvane::kit::Ewmh
