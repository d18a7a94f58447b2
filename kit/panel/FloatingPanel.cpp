/*
 * Implements a frameless tool window whose flags follow its construction options. Its EWMH hints
 * are sent on each programmatic show, before the map. It moves and resizes itself on left-button
 * presses. A panel that ignores input also filters its QWindow's expose events, so that the
 * frame's input region can be cleared once the window manager has framed it.
 */
#include "kit/panel/FloatingPanel.h"

#include "kit/panel/Ewmh.h"

#include <QMouseEvent>
#include <QShowEvent>
#include <QWindow>

namespace orvane::kit {

namespace {

// Width in pixels of the band along each edge where a press starts a resize.
constexpr int resizeMargin = 6;

} // namespace

FloatingPanel::FloatingPanel(QRect frame, int level, bool focusable, bool clickable, bool shadow, bool transient,
    bool movable, bool resizable, QWidget* parent)
    : QWidget(parent)
    , level_(level)
    , focusable_(focusable)
    , clickable_(clickable)
    , shadow_(shadow)
    , transient_(transient)
    , movable_(movable)
    , resizable_(resizable)
{
    // Tool keeps the panel out of the task bar, and NoDropShadowWindowHint leaves any shadow to
    // the content.
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;
    if (level > normalLevel)
        flags |= Qt::WindowStaysOnTopHint;
    if (!focusable)
        flags |= Qt::WindowDoesNotAcceptFocus;
    if (!clickable)
        flags |= Qt::WindowTransparentForInput;
    setWindowFlags(flags);
    // Showing the panel leaves the keyboard focus with the application that had it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    // Closing only hides the panel, the owner keeps the object, and closing it never quits the
    // application.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    if (!focusable)
        setFocusPolicy(Qt::NoFocus);
    setGeometry(frame);
}

FloatingPanel::~FloatingPanel() = default;

void FloatingPanel::orderFront()
{
    show();
    raise();
}

void FloatingPanel::showEvent(QShowEvent* event)
{
    // Delivered before the window is mapped: the window manager reads the
    // desktop and the states at the map.
    if (!event->spontaneous()) {
        Ewmh::prepareFloating(windowHandle(), level_ > normalLevel);
        // watchingWindow_ makes sure the filter is installed only once, and only panels made
        // unclickable get it.
        if (!clickable_ && !watchingWindow_ && windowHandle()) {
            watchingWindow_ = true;
            windowHandle()->installEventFilter(this);
        }
    }
    QWidget::showEvent(event);
}

bool FloatingPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The window manager has framed the window by the time it is exposed.
    // An owner may have let the clicks in since (every expose comes here, also
    // one after a menu closed over the panel): then the frame must keep them.
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()
        && windowHandle()->flags().testFlag(Qt::WindowTransparentForInput))
        Ewmh::dropFrameInput(windowHandle());
    return QWidget::eventFilter(watched, event);
}

// Example for a 200 by 100 panel: x below 6 gives the left edge and x of 194 or more the right
// edge; a press at (2, 98) gives left and bottom, a corner resize. A panel that is not resizable
// gets no edges, so its presses go on to dragging.
Qt::Edges FloatingPanel::resizeEdgesAt(QPoint position) const
{
    Qt::Edges edges;
    if (!resizable_)
        return edges;
    if (position.x() < resizeMargin)
        edges |= Qt::LeftEdge;
    if (position.x() >= width() - resizeMargin)
        edges |= Qt::RightEdge;
    if (position.y() < resizeMargin)
        edges |= Qt::TopEdge;
    if (position.y() >= height() - resizeMargin)
        edges |= Qt::BottomEdge;
    return edges;
}

void FloatingPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint position = event->position().toPoint();
        // A press in the resize band wins over dragging, and the window manager carries out the
        // resize.
        if (Qt::Edges edges = resizeEdgesAt(position); edges && windowHandle()) {
            windowHandle()->startSystemResize(edges);
            event->accept();
            return;
        }
        if (movable_) {
            dragging_ = true;
            // The offset is the pointer's distance from the frame's top left corner. A frame at
            // (100, 50) and a press at (130, 60) give (30, 10); a pointer at (200, 100) then moves
            // the frame to (170, 90), and the grabbed point stays under the pointer.
            dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void FloatingPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_) {
        move(event->globalPosition().toPoint() - dragOffset_);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void FloatingPanel::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left-button release ends a drag; other releases take the default path.
    if (dragging_ && event->button() == Qt::LeftButton) {
        dragging_ = false;
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace orvane::kit
