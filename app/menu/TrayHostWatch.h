#pragma once

// Whether the desktop has a tray host, and a call when one appears later: a
// StatusNotifier watcher taking its name on the session bus, or an XEmbed tray
// announcing its selection on the X root window. Both are followed through
// events; nothing polls. Qt settles once per process, when first asked,
// whether its icons go to a StatusNotifier host, so the question is put to Qt
// only after this watch found a host. Main thread only.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <functional>

class QDBusServiceWatcher;

namespace orvane::menu {

class TrayHostWatch final : public QObject, private QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit TrayHostWatch(QObject* parent = nullptr);
    ~TrayHostWatch() override;

    // Whether a StatusNotifier watcher or an XEmbed tray is there now.
    static bool present();
    // Called (at most once) when a host appears; the watch ends then.
    void onAppeared(std::function<void()> handler);

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void appeared();

    std::function<void()> handler_;
    QDBusServiceWatcher* busWatch_ = nullptr;
    bool filtering_ = false;
    unsigned managerAtom_ = 0;
    unsigned trayAtom_ = 0;
};

} // namespace orvane::menu
