/*
 * Acts as the tray host for tests over a private connection to a given bus: properties are read
 * with org.freedesktop.DBus.Properties.Get, icon pixmaps are decoded and matched against the
 * application's own icon drawings, and the dbusmenu layout is parsed into a MenuNode tree. Every
 * waiting call keeps the Qt event loop running, so an item served in this same process can still
 * answer. openMenu must run before click or clickWithoutAnswer, because it stores the menu path
 * they address.
 */
#include "app/tests/menu/tray/TrayProbe.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>
#include <QtEndian>

#include "app/menu/StatusIcons.h"

namespace orvane::menu::test {

using namespace std::chrono_literals;

namespace {

// Parses one dbusmenu layout item: a structure of id, property map and an array of variants, each
// wrapping a child item, recursing into every child. The begin and end calls must pair exactly, or
// the fields that follow are misread.
void read(const QDBusArgument& argument, MenuNode& node)
{
    argument.beginStructure();
    argument >> node.id >> node.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        MenuNode childNode;
        read(child.variant().value<QDBusArgument>(), childNode);
        node.children.push_back(std::move(childNode));
    }
    argument.endArray();
    argument.endStructure();
}

// The picture as the tray protocol carries it.
QByteArray protocolBytes(const QImage& picture)
{
    // Converting first gives one quint32 per pixel in host order, so each can be swapped to
    // big-endian and written as 4 bytes, row by row; a 2x2 picture becomes 16 bytes.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QByteArray bytes;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const quint32 big = qToBigEndian(line[x]);
            bytes.append(reinterpret_cast<const char*>(&big), 4);
        }
    }
    return bytes;
}

} // namespace

// Processes events in slices of up to 10 ms until the time is up, so it lasts the whole duration
// even when no events arrive.
void pump(std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// done is checked before any pumping, so a condition already true returns at once; between checks
// the loop runs for 20 ms.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        pump(20ms);
    }
    return true;
}

// Depth-first: a child's own label is tested before its subtree, and an earlier child's subtree
// before later siblings.
const MenuNode* MenuNode::find(const QString& prefix) const
{
    for (const auto& child : children) {
        if (child.label().startsWith(prefix))
            return &child;
        if (const MenuNode* deeper = child.find(prefix))
            return deeper;
    }
    return nullptr;
}

std::vector<QString> MenuNode::labels() const
{
    std::vector<QString> out;
    for (const auto& child : children)
        out.push_back(child.isSeparator() ? QString("---") : child.label());
    return out;
}

// Reverses protocolBytes, reading each 4-byte word as big-endian into a pixel; argb must hold at
// least width times height words.
QImage pictureOf(const IconPixmap& pixmap)
{
    QImage image(pixmap.width, pixmap.height, QImage::Format_ARGB32);
    const auto* words = reinterpret_cast<const quint32*>(pixmap.argb.constData());
    for (int y = 0; y < pixmap.height; ++y)
        for (int x = 0; x < pixmap.width; ++x)
            image.setPixel(x, y, qFromBigEndian(words[y * pixmap.width + x]));
    return image;
}

// The connection name is made unique per probe from its address, because Qt keeps named
// connections in a process-wide registry; the destructor drops the connection by that same name.
TrayProbe::TrayProbe(const std::string& busAddress)
    : name_(QStringLiteral("tray-probe-%1").arg(reinterpret_cast<quintptr>(this)))
    , bus_(QDBusConnection::connectToBus(QString::fromStdString(busAddress), name_))
{
}

TrayProbe::~TrayProbe()
{
    QDBusConnection::disconnectFromBus(name_);
}

QDBusMessage TrayProbe::call(const QDBusMessage& message)
{
    // Waiting by processing events, rather than blocking, lets an item served by this process's
    // own event loop reply; after 5000 ms the reply is an error message.
    QDBusPendingCall pending = bus_.asyncCall(message, 5000);
    while (!pending.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return pending.reply();
}

void TrayProbe::send(const QDBusMessage& message)
{
    bus_.send(message);
}

QVariant TrayProbe::property(const QString& interface, const QString& name)
{
    auto message
        = QDBusMessage::createMethodCall(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get");
    message << interface << name;
    const QDBusMessage reply = call(message);
    // An error reply, such as for an unknown property or a vanished service, yields an invalid
    // QVariant.
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {};
    // Get returns its value wrapped in a D-Bus variant, which is unwrapped here.
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

std::vector<IconPixmap> TrayProbe::icon()
{
    std::vector<IconPixmap> out;
    const QVariant value = property("org.kde.StatusNotifierItem", "IconPixmap");
    // The property is an array of (width, height, bytes) structures, one per icon size.
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        IconPixmap pixmap;
        argument.beginStructure();
        argument >> pixmap.width >> pixmap.height >> pixmap.argb;
        argument.endStructure();
        out.push_back(pixmap);
    }
    argument.endArray();
    return out;
}

std::optional<StatusIcon> TrayProbe::iconState()
{
    const auto pixmaps = icon();
    // The ink follows the palette of the process that draws the icon: this
    // one's when it is a GUI application, else either ink.
    std::vector<QColor> inks;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        inks.push_back(statusIconInk(QGuiApplication::palette()));
    else
        inks = {statusIconInk(QPalette(QColor(Qt::white))), statusIconInk(QPalette(QColor(Qt::black)))};
    // States are tried in this fixed order; the first whose drawing, at each pixmap's width and
    // with some ink, matches every pixmap wins. An empty icon matches nothing and gives nullopt.
    for (StatusIcon state : {StatusIcon::recording, StatusIcon::busy, StatusIcon::problem, StatusIcon::idle}) {
        for (const QColor& ink : inks) {
            bool all = !pixmaps.empty();
            for (const auto& pixmap : pixmaps)
                all = all && pixmap.argb == protocolBytes(statusIconImage(state, pixmap.width, ink));
            if (all)
                return state;
        }
    }
    return std::nullopt;
}

bool TrayProbe::waitForIcon(StatusIcon state)
{
    // Checks every 20 ms for up to 60 s, returning false if the state never appears.
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < limit) {
        if (iconState() == state)
            return true;
        pump(20ms);
    }
    return false;
}

void TrayProbe::activate(int x, int y)
{
    auto message
        = QDBusMessage::createMethodCall(service, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate");
    message << x << y;
    call(message);
}

MenuNode TrayProbe::openMenu()
{
    // The Menu property gives the object path of the dbusmenu object; AboutToShow on root id 0
    // lets the item refresh its entries, and the 50 ms pump gives it time to do so before the
    // layout is fetched.
    const auto path = property("org.kde.StatusNotifierItem", "Menu").value<QDBusObjectPath>().path();
    auto aboutToShow = QDBusMessage::createMethodCall(service, path, "com.canonical.dbusmenu", "AboutToShow");
    aboutToShow << 0;
    call(aboutToShow);
    pump(50ms);
    auto layout = QDBusMessage::createMethodCall(service, path, "com.canonical.dbusmenu", "GetLayout");
    // Parent 0, depth -1 and an empty property filter ask for the whole tree with all properties;
    // the reply is (revision, layout), so only a two-argument reply is parsed and otherwise an
    // empty root is returned.
    layout << 0 << -1 << QStringList();
    const QDBusMessage reply = call(layout);
    MenuNode root;
    if (reply.arguments().size() == 2)
        read(reply.arguments().at(1).value<QDBusArgument>(), root);
    // Remembered so clicked addresses the menu read here.
    menuPath_ = path;
    return root;
}

QDBusMessage TrayProbe::clicked(const MenuNode& node) const
{
    auto event = QDBusMessage::createMethodCall(service, menuPath_, "com.canonical.dbusmenu", "Event");
    // A dbusmenu Event carries the item id, the event name, variant data and a timestamp; data and
    // timestamp are both 0 here.
    event << node.id << QString("clicked") << QVariant::fromValue(QDBusVariant(QVariant(0))) << uint(0);
    return event;
}

void TrayProbe::click(const MenuNode& node)
{
    call(clicked(node));
    // The pause lets the item act on the click before the caller checks its effects.
    pump(50ms);
}

void TrayProbe::clickWithoutAnswer(const MenuNode& node)
{
    send(clicked(node));
}

} // namespace orvane::menu::test
