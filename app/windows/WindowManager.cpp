/*
 * Builds, shows, closes and remembers the application's top-level windows from descriptions
 * registered by id. While attached, show builds a window on first request and later only brings
 * the open one forward. A WindowWatch on each built window reports closes once they are decided
 * and, for windows with an autosave name, when the frame rests after moving or resizing. Both
 * paths store the frame in the defaults store as "x y w h" text, which build reads back; without
 * it the window is centred.
 */
#include "app/windows/WindowManager.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <malloc.h>
#include <sstream>

namespace orvane::windows {

namespace WindowTable {

// The minimum leaves the settings shell its sidebar (header, seven sections, search, footer) without scrolling.
WindowDescription settingsWindow(std::function<std::unique_ptr<QWidget>()> content)
{
    // Of the three windows only settings has an autosave name, so only its frame is stored and
    // restored.
    return {QStringLiteral("Настройки Orvane"), QSize(900, 640), QSize(760, 540), true,
        QStringLiteral("OrvaneSettings"), std::move(content)};
}

WindowDescription onboardingWindow(std::function<std::unique_ptr<QWidget>()> content)
{
    // Not resizable and with no minimum, so build fixes it at exactly 780 by 560.
    return {QStringLiteral("Добро пожаловать в Orvane"), QSize(780, 560), std::nullopt, false, {}, std::move(content)};
}

WindowDescription historyWindow(std::function<std::unique_ptr<QWidget>()> content)
{
    return {QStringLiteral("История"), QSize(760, 560), QSize(640, 460), true, {}, std::move(content)};
}

} // namespace WindowTable

// Tells the manager when one of its windows closes and, for a window that
// keeps its frame, when it rests after moving or resizing.
class WindowManager::WindowWatch : public QObject {
public:
    // The watch is a child of the window, so it is deleted together with it.
    WindowWatch(WindowManager& manager, std::string id, QWidget* window, bool keepsFrame)
        : QObject(window)
        , manager_(manager)
        , id_(std::move(id))
        , keepsFrame_(keepsFrame)
    {
        // Single-shot and restarted by every move or resize, so the frame is saved once the window
        // has been still for frameSaveDelay.
        rest_.setSingleShot(true);
        rest_.setInterval(frameSaveDelay);
        QObject::connect(&rest_, &QTimer::timeout, this, [this, window] { manager_.rested(id_, window); });
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent())
            return false;
        if (keepsFrame_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            rest_.start();
        if (event->type() == QEvent::Close) {
            // Run after the close has been decided: a window that refuses to
            // close stays open and remembered.
            auto* window = static_cast<QWidget*>(watched);
            QMetaObject::invokeMethod(
                this,
                [this, window] {
                    if (!window->isVisible())
                        manager_.closed(id_, window);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    WindowManager& manager_;
    std::string id_;
    bool keepsFrame_;
    QTimer rest_;
};

namespace {

// The autosave name "OrvaneSettings" gives the key "orvane.windowFrame.OrvaneSettings".
std::string frameKey(const QString& autosaveName)
{
    return "orvane.windowFrame." + autosaveName.toStdString();
}

} // namespace

WindowManager::WindowManager(kit::AppWindows& appWindows, DefaultsStore& defaults)
    : appWindows_(appWindows)
    , defaults_(defaults)
{
}

// Frames are saved before the windows are deleted, while their geometry can still be read.
WindowManager::~WindowManager()
{
    saveFrames();
    for (auto& [id, window] : windows_)
        delete window.data();
}

// Registering an id again replaces its description; later frame saves of an already built window
// use the new one.
void WindowManager::registerWindow(const std::string& id, WindowDescription description)
{
    descriptions_[id] = std::move(description);
}

void WindowManager::attach()
{
    attached_ = true;
}

void WindowManager::detach()
{
    attached_ = false;
}

// Nothing is shown while detached; an unknown id is ignored, and a new window is remembered before
// it is shown.
void WindowManager::show(const std::string& id)
{
    if (!attached_)
        return;
    if (QWidget* open = window(id)) {
        appWindows_.show(open);
        return;
    }
    const auto found = descriptions_.find(id);
    if (found == descriptions_.end())
        return;
    QWidget* built = build(id, found->second);
    windows_[id] = built;
    appWindows_.show(built);
}

void WindowManager::close(const std::string& id)
{
    if (QWidget* open = window(id))
        open->close();
}

bool WindowManager::isOpen(const std::string& id) const
{
    return window(id) != nullptr;
}

QWidget* WindowManager::window(const std::string& id) const
{
    const auto found = windows_.find(id);
    return found == windows_.end() ? nullptr : found->second.data();
}

void WindowManager::saveFrames()
{
    for (const auto& [id, window] : windows_)
        if (window)
            rested(id, window.data());
}

void WindowManager::rested(const std::string& id, QWidget* window)
{
    if (const auto description = descriptions_.find(id); description != descriptions_.end())
        saveFrame(description->second, window);
}

QWidget* WindowManager::build(const std::string& id, const WindowDescription& description)
{
    // A top-level window with no parent; the manager deletes it when it closes or when the manager
    // is destroyed.
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QString::fromStdString(id));
    window->setWindowTitle(description.title);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The content factory may be absent or return null, which leaves an empty window; the layout
    // takes the released content as its child.
    if (description.content)
        if (std::unique_ptr<QWidget> content = description.content())
            layout->addWidget(content.release());
    if (description.resizable) {
        if (description.minimumSize)
            window->setMinimumSize(*description.minimumSize);
        window->resize(description.contentSize);
    } else {
        window->setFixedSize(description.contentSize);
    }
    restoreFrame(description, window);
    // Only windows with an autosave name watch moves and resizes; every window reports its close.
    new WindowWatch(*this, id, window, !description.autosaveName.isEmpty());
    return window;
}

void WindowManager::closed(const std::string& id, QWidget* window)
{
    const auto found = windows_.find(id);
    // A close reported for a window no longer tracked under this id, such as one built again
    // since, is ignored.
    if (found == windows_.end() || found->second.data() != window)
        return;
    if (willClose)
        willClose(id, window);
    const auto description = descriptions_.find(id);
    if (description != descriptions_.end())
        saveFrame(description->second, window);
    windows_.erase(found);
    // Once the window is gone, the memory its content freed goes back to the
    // system: the allocator keeps freed blocks otherwise, and a window that
    // showed a large history leaves tens of megabytes of them.
    QObject::connect(window, &QObject::destroyed, [] { QTimer::singleShot(0, [] { ::malloc_trim(0); }); });
    // Deleted later rather than at once, since the close may still be running on the call stack.
    window->deleteLater();
}

void WindowManager::saveFrame(const WindowDescription& description, QWidget* window)
{
    if (description.autosaveName.isEmpty())
        return;
    // A 900 by 640 window at 120, 80 is stored as "120 80 900 640".
    const QRect frame = window->geometry();
    std::ostringstream text;
    text << frame.x() << ' ' << frame.y() << ' ' << frame.width() << ' ' << frame.height();
    const std::string key = frameKey(description.autosaveName);
    // Every write rewrites the defaults file: a frame already stored is not written again.
    if (defaults_.string(key) != text.str())
        defaults_.set(key, json::Value(text.str()));
}

void WindowManager::restoreFrame(const WindowDescription& description, QWidget* window)
{
    if (!description.autosaveName.isEmpty()) {
        if (const auto stored = defaults_.string(frameKey(description.autosaveName))) {
            std::istringstream text(*stored);
            int x = 0, y = 0, width = 0, height = 0;
            // Text that does not parse, or a zero or negative size, falls through to centring.
            if (text >> x >> y >> width >> height && width > 0 && height > 0) {
                // Each coordinate is clipped to the range -100000 to 100000 before the frame is
                // applied.
                window->setGeometry(QRect(x, y, width, height).intersected(QRect(-100000, -100000, 200000, 200000)));
                // Then grown to at least the current minimum size, for a stored frame smaller than
                // it.
                window->resize(window->size().expandedTo(window->minimumSize()));
                return;
            }
        }
    }
    // Without a stored frame the window keeps its built size and is centred in the primary
    // screen's available area; with no screen it is not moved.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

} // namespace orvane::windows
