#pragma once

// A tray host's view of a tray item, for tests: the item's properties and
// icon read over the test's own connection to the session bus, its menu
// opened, read whole and clicked over dbusmenu, as a desktop's tray would.
// Needs a Qt application object in the test process.

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QImage>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/menu/logic/StatusIcon.h"

namespace orvane::menu::test {

// Runs the Qt event loop for a while.
void pump(std::chrono::milliseconds duration);
// Pumps events until `done` holds or `limit` has passed; whether it held.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60));

// One menu entry as the tray host sees it.
struct MenuNode {
    int id = 0;
    QVariantMap properties;
    std::vector<MenuNode> children;

    QString label() const { return properties.value("label").toString(); }
    bool isSeparator() const { return properties.value("type").toString() == "separator"; }
    bool enabled() const { return properties.value("enabled", true).toBool(); }
    // The first entry, at any depth, whose label starts with `prefix`.
    const MenuNode* find(const QString& prefix) const;
    // The labels of the direct children, "---" for a separator.
    std::vector<QString> labels() const;
};

struct IconPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb; // big-endian ARGB32, as the tray protocol sends it
};

QImage pictureOf(const IconPixmap& pixmap);

class TrayProbe {
public:
    explicit TrayProbe(const std::string& busAddress);
    ~TrayProbe();
    TrayProbe(const TrayProbe&) = delete;
    TrayProbe& operator=(const TrayProbe&) = delete;

    QDBusMessage call(const QDBusMessage& message);
    // Sends a call without waiting for its answer (the peer may end meanwhile).
    void send(const QDBusMessage& message);
    QVariant property(const QString& interface, const QString& name);
    std::vector<IconPixmap> icon();
    // Which state the icon the host sees stands for.
    std::optional<StatusIcon> iconState();
    bool waitForIcon(StatusIcon state);
    // A click on the icon at this screen position.
    void activate(int x, int y);
    // Opens the menu as a tray host does, and reads it whole.
    MenuNode openMenu();
    void click(const MenuNode& node);
    // A click whose answer is not awaited (the item may end the application).
    void clickWithoutAnswer(const MenuNode& node);

    // The item's bus name, as the tray host was told.
    QString service;

private:
    QDBusMessage clicked(const MenuNode& node) const;

    QString name_;
    QDBusConnection bus_;
    QString menuPath_;
};

} // namespace orvane::menu::test
