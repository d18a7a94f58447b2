/*
 * Detects a tray host in two ways and watches for one to appear. One way is a
 * StatusNotifierWatcher name on the D-Bus session bus, followed with a QDBusServiceWatcher. The
 * other is the XEmbed tray selection of the default X screen, followed by a native event filter
 * that looks for MANAGER client messages. Either way leads to appeared, which ends both watches
 * and runs the handler once. The X path works only on the xcb platform; elsewhere only the bus is
 * watched.
 */
#include "app/menu/TrayHostWatch.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <string>
#include <xcb/xcb.h>
// Last: Xlib defines names Qt uses.
#include <X11/Xlib.h>

namespace orvane::menu {

namespace {

const QString statusNotifierWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

// Returns null on other platforms or when Qt offers no X11 native interface, which turns off the
// whole X path.
xcb_connection_t* xConnection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

int defaultScreen()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Falls back to screen 0 when there is no X display.
    return x11 && x11->display() ? DefaultScreen(x11->display()) : 0;
}

xcb_atom_t atom(xcb_connection_t* c, const std::string& name)
{
    // only_if_exists is 0, so a missing atom is created. The reply is allocated by xcb and freed
    // with std::free, and a failed request gives XCB_ATOM_NONE.
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The selection an XEmbed tray of the default screen owns.
std::string traySelection()
{
    // On screen 0 this gives _NET_SYSTEM_TRAY_S0.
    return "_NET_SYSTEM_TRAY_S" + std::to_string(defaultScreen());
}

bool statusNotifierHostPresent()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(statusNotifierWatcher);
}

bool xembedTrayPresent()
{
    xcb_connection_t* c = xConnection();
    if (!c)
        return false;
    const xcb_atom_t selection = atom(c, traySelection());
    if (selection == XCB_ATOM_NONE)
        return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr), &std::free);
    // Any owner window of the selection means an XEmbed tray is running.
    return reply && reply->owner != XCB_WINDOW_NONE;
}

} // namespace

TrayHostWatch::TrayHostWatch(QObject* parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus, only the X path is watched.
    if (bus.isConnected()) {
        busWatch_
            = new QDBusServiceWatcher(statusNotifierWatcher, bus, QDBusServiceWatcher::WatchForRegistration, this);
        connect(busWatch_, &QDBusServiceWatcher::serviceRegistered, this, &TrayHostWatch::appeared);
    }
    // A new tray announces itself with a MANAGER message to the root window,
    // which Qt's own connection already receives.
    if (xcb_connection_t* c = xConnection()) {
        managerAtom_ = atom(c, "MANAGER");
        trayAtom_ = atom(c, traySelection());
        // filtering_ records the installation, so the filter is removed exactly once, either in
        // appeared or in the destructor.
        QCoreApplication::instance()->installNativeEventFilter(this);
        filtering_ = true;
    }
}

TrayHostWatch::~TrayHostWatch()
{
    if (filtering_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TrayHostWatch::present()
{
    return statusNotifierHostPresent() || xembedTrayPresent();
}

void TrayHostWatch::onAppeared(std::function<void()> handler)
{
    handler_ = std::move(handler);
}

bool TrayHostWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit of response_type marks events sent by another client, as MANAGER messages are,
    // so it is masked off before the comparison.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    // In a MANAGER message the second 32-bit field holds the selection atom, so only announcements
    // of this screen's tray count.
    if (client->type == managerAtom_ && client->format == 32 && client->data.data32[1] == trayAtom_)
        // Handled after Qt's own tray tracking has seen the message.
        QMetaObject::invokeMethod(this, &TrayHostWatch::appeared, Qt::QueuedConnection);
    // Always returns false, so Qt still processes the event.
    return false;
}

void TrayHostWatch::appeared()
{
    // Without a handler the watch simply goes on.
    if (!handler_)
        return;
    // Ends the watch before the handler runs: it may delete this object.
    if (filtering_) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        filtering_ = false;
    }
    if (busWatch_) {
        // An empty service list stops later registrations from reaching appeared.
        busWatch_->setWatchedServices({});
    }
    // The handler is moved to a local, so it survives this object being destroyed during the call.
    // handler_ is cleared, so a second announcement from the other path returns early above.
    std::function<void()> handler = std::move(handler_);
    handler_ = nullptr;
    handler();
}

} // namespace orvane::menu
