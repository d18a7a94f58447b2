/*
 * Calls the handler after the computer wakes, using logind's PrepareForSleep signal on the system
 * bus.
 */
#include "app/launch/WakeWatcher.h"

#include <QDBusConnection>

namespace orvane {

WakeWatcher::WakeWatcher(QObject* parent)
    : QObject(parent)
{
    QDBusConnection::systemBus().connect(QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
}

void WakeWatcher::prepareForSleep(bool sleeping)
{
    // True announces sleep and is ignored; false means waking.
    if (!sleeping && handler_)
        handler_();
}

} // namespace orvane
