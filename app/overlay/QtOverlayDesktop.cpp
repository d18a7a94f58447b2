/*
 * Implements the overlay desktop on Qt under X11. The controller works in a y-up space with its
 * origin at the bottom of the primary screen, so every geometry passing between Qt and the
 * controller goes through toScreenSpace or toGlobal, which flip y about primaryBottom().
 * QtOverlayPanel wraps a floating panel hosting the OverlayView and maps the controller's panel
 * calls onto it. Mouse monitors are QObjects kept in a map by id, and erasing an entry destroys
 * its filter or timer, which ends that monitoring.
 */
#include "app/overlay/QtOverlayDesktop.h"

#include "app/overlay/OverlayView.h"
#include "app/overlay/X11Desktop.h"
#include "kit/panel/ClickThroughHostingView.h"
#include "kit/panel/FloatingPanel.h"
#include "kit/panel/ScreenHelpers.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace orvane::overlay {

namespace {

// The bottom edge of the primary screen in Qt's global space: screen space
// has its origin there.
double primaryBottom()
{
    // Without a primary screen the bottom edge falls back to 900.
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return 900;
    QRect g = primary->geometry();
    // The bottom edge is y plus height: a 1920 × 1080 primary screen at (0, 0) gives 1080.
    return g.y() + g.height();
}

class QtOverlayPanel final : public OverlayPanel {
public:
    // The panel: 240 × 40 at the origin, the status level, not focusable, not
    // clickable, no window shadow, not transient, not movable, not resizable.
    explicit QtOverlayPanel(OverlayModel& model)
        : window_(std::make_unique<kit::FloatingPanel>(
            QRect(0, 0, 240, 40), kit::FloatingPanel::statusBarLevel, false, false, false, false, false, false))
    {
        // The panel is never the active window, and Qt shows the help texts
        // of the active window only unless told otherwise.
        window_->setAttribute(Qt::WA_AlwaysShowToolTips);
        view_ = new OverlayView(model);
        // The host fills the window; setFrame resizes it with the window to keep it that way.
        host_ = new kit::ClickThroughHostingView(view_, window_.get());
        host_->setGeometry(0, 0, window_->width(), window_->height());
        // Without a compositor nothing is see-through: the view draws opaque
        // and cuts the window to the pill.
        view_->setTranslucent(X11Desktop::compositorRunning());
        // The fade animates the window's opacity and has the window as its Qt parent, so it is
        // deleted along with the window.
        fade_ = new QPropertyAnimation(window_.get(), "windowOpacity", window_.get());
    }

    Rect frame() const override { return QtOverlayDesktop::toScreenSpace(window_->geometry()); }
    void setFrame(const Rect& frame) override
    {
        QRect g = QtOverlayDesktop::toGlobal(frame);
        window_->setGeometry(g);
        host_->setGeometry(0, 0, g.width(), g.height());
        // Repainting at once shows the content at the new size without waiting for a queued
        // update.
        window_->repaint();
    }
    Size fittingSize() const override
    {
        QSizeF s = view_->idealSize();
        return {s.width(), s.height()};
    }
    void layoutIfNeeded() override { }
    void setSizeChangeHandler(std::function<void()> handler) override
    {
        view_->setSizeChangeHandler(std::move(handler));
    }

    double alpha() const override { return window_->windowOpacity(); }
    void setAlpha(double alpha) override
    {
        // A running fade is stopped first, or its next step would overwrite the alpha set here.
        fade_->stop();
        window_->setWindowOpacity(alpha);
    }
    void fadeIn(double seconds) override
    {
        fade_->stop();
        // Seconds become rounded milliseconds, so 0.25 gives 250. Starting from the current
        // opacity lets a fade begun from a partly visible window continue without a jump.
        fade_->setDuration(static_cast<int>(std::lround(seconds * 1000)));
        fade_->setStartValue(window_->windowOpacity());
        fade_->setEndValue(1.0);
        fade_->start();
    }

    void orderFront() override { window_->orderFront(); }
    void orderOut() override { window_->hide(); }
    bool isVisible() const override { return window_->isVisible(); }
    bool isOnActiveWorkspace() const override { return true; } // sticky on every workspace
    bool isExposed() const override
    {
        QWindow* handle = window_->windowHandle();
        return handle && handle->isExposed();
    }
    bool isOnScreen() const override
    {
        // The panel counts as on screen if its geometry overlaps any screen's geometry, even only
        // in part.
        for (QScreen* screen : QGuiApplication::screens())
            if (screen->geometry().intersects(window_->geometry()))
                return true;
        return false;
    }
    unsigned long windowNumber() const override { return static_cast<unsigned long>(window_->winId()); }
    int level() const override { return window_->level(); }

    bool ignoresMouse() const override { return ignores_; }
    void setIgnoresMouse(bool ignores) override
    {
        // ignoresMouse() reports the stored choice, but the input flag reaches the window only if
        // it already has a native handle.
        ignores_ = ignores;
        if (QWindow* handle = window_->windowHandle())
            handle->setFlag(Qt::WindowTransparentForInput, ignores);
    }

    OverlayView* view() const { return view_; }

private:
    std::unique_ptr<kit::FloatingPanel> window_;
    kit::ClickThroughHostingView* host_ = nullptr;
    OverlayView* view_ = nullptr;
    QPropertyAnimation* fade_ = nullptr;
    // Starts true, so the panel reports ignoring the mouse before any call to setIgnoresMouse.
    bool ignores_ = true;
};

} // namespace

struct QtOverlayDesktop::Monitor {
    // Holds either the event filter or the timer; destroying it ends that monitor.
    std::unique_ptr<QObject> owner;
};

namespace {

// Local mouse events of this application.
class MouseFilter final : public QObject {
public:
    explicit MouseFilter(std::function<void()> moved)
        : moved_(std::move(moved))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Mouse moves over any object of the application trigger the callback, and the base result
        // lets every event carry on to its target.
        if (event->type() == QEvent::MouseMove)
            moved_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> moved_;
};

} // namespace

QtOverlayDesktop::QtOverlayDesktop() = default;
QtOverlayDesktop::~QtOverlayDesktop() = default;

Rect QtOverlayDesktop::toScreenSpace(const QRect& g)
{
    // Example: a window at global y 100 and 40 high on a 1080-high primary screen gets y-up y =
    // 1080 − 100 − 40 = 940.
    return {static_cast<double>(g.x()), primaryBottom() - g.y() - g.height(), static_cast<double>(g.width()),
        static_cast<double>(g.height())};
}

QRect QtOverlayDesktop::toGlobal(const Rect& r)
{
    // Normalising first turns a rect with negative width or height into its positive form. Each
    // edge is then rounded to the nearest integer, reversing toScreenSpace.
    Rect n = r.normalized();
    return QRect(static_cast<int>(std::lround(n.x)), static_cast<int>(std::lround(primaryBottom() - n.y - n.height)),
        static_cast<int>(std::lround(n.width)), static_cast<int>(std::lround(n.height)));
}

std::vector<OverlayDesktop::Screen> QtOverlayDesktop::screens() const
{
    std::vector<Screen> out;
    QScreen* primary = QGuiApplication::primaryScreen();
    auto add = [&](QScreen* s) {
        out.push_back({toScreenSpace(s->geometry()), toScreenSpace(s->availableGeometry())});
    };
    // The primary screen is added first, so when there is one it is always the first entry.
    if (primary)
        add(primary);
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary)
            add(s);
    return out;
}

std::optional<Rect> QtOverlayDesktop::frontmostWindowScreen() const
{
    QScreen* screen = kit::ScreenHelpers::withFrontmostWindow();
    if (!screen)
        return std::nullopt;
    // The available geometry leaves out the areas that availableGeometry excludes, such as panels.
    // No screen found means nullopt.
    return toScreenSpace(screen->availableGeometry());
}

Point QtOverlayDesktop::mouseLocation() const
{
    QPoint p = QCursor::pos();
    // A point in the y-down pixel grid maps to the middle of its pixel row.
    return {static_cast<double>(p.x()), primaryBottom() - p.y() - 1};
}

std::unique_ptr<OverlayPanel> QtOverlayDesktop::makePanel(OverlayModel& model)
{
    return std::make_unique<QtOverlayPanel>(model);
}

std::optional<OverlayDesktop::MonitorId> QtOverlayDesktop::addMouseMonitor(
    MonitorScope scope, std::function<void()> moved)
{
    // Without an application object no monitor can be installed, so the caller gets nullopt.
    if (!qApp)
        return std::nullopt;
    auto monitor = std::make_unique<Monitor>();
    if (scope == MonitorScope::local) {
        auto filter = std::make_unique<MouseFilter>(std::move(moved));
        qApp->installEventFilter(filter.get());
        monitor->owner = std::move(filter);
    } else {
        // X11 tells no other client about pointer motion elsewhere: follow the
        // pointer at 20 Hz while the pill is shown.
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(50);
        // The last position is shared with the lambda so it persists between ticks; moved() runs
        // only when the pointer has changed position.
        auto last = std::make_shared<QPoint>(QCursor::pos());
        QObject::connect(timer.get(), &QTimer::timeout, [last, moved = std::move(moved)] {
            QPoint now = QCursor::pos();
            if (now != *last) {
                *last = now;
                moved();
            }
        });
        timer->start();
        monitor->owner = std::move(timer);
    }
    // Ids count up from 1 and are never reused, so a stale id cannot remove a newer monitor.
    MonitorId id = nextMonitor_++;
    monitors_[id] = std::move(monitor);
    return id;
}

void QtOverlayDesktop::removeMouseMonitor(MonitorId id)
{
    // Erasing an unknown id does nothing.
    monitors_.erase(id);
}

void QtOverlayDesktop::observeActiveWorkspace(std::function<void()> changed)
{
    // Only forwards the callback; X11Desktop keeps the listeners.
    X11Desktop::onWorkspaceChanged(std::move(changed));
}

} // namespace orvane::overlay
