#include "app/launch/QtKeyMonitor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/x11/X11Keys.h"

namespace orvane {

namespace {

// The family flags Qt reports for a key, for modifiers that were already
// down when the monitor was installed.
std::uint64_t familyFlags(Qt::KeyboardModifiers modifiers)
{
    std::uint64_t flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= HotkeyModifiers::shift.rawValue;
    if (modifiers & Qt::ControlModifier)
        flags |= HotkeyModifiers::control.rawValue;
    if (modifiers & Qt::AltModifier)
        flags |= HotkeyModifiers::option.rawValue;
    if (modifiers & Qt::MetaModifier)
        flags |= HotkeyModifiers::command.rawValue;
    return flags;
}

} // namespace

void QtKeyMonitor::install(std::function<void(const KeyEvent&)> handler)
{
    handler_ = std::move(handler);
    down_.clear();
    if (!installed_)
        qApp->installEventFilter(this);
    installed_ = true;
}

void QtKeyMonitor::remove()
{
    if (installed_)
        qApp->removeEventFilter(this);
    installed_ = false;
    handler_ = {};
    down_.clear();
}

void QtKeyMonitor::beep()
{
    QApplication::beep();
}

QObject* QtKeyMonitor::activeWindow()
{
    return QApplication::activeWindow();
}

bool QtKeyMonitor::eventFilter(QObject*, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride) {
        // Taken as the focus's own key: no shortcut of the window fires.
        event->accept();
        return true;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    // Swallowed at its first receiver (the window), a key reaches no widget.
    auto* key = static_cast<QKeyEvent*>(event);
    const bool press = type == QEvent::KeyPress;
    const unsigned xKeyCode = key->nativeScanCode();
    const bool repeat = key->isAutoRepeat();
    if (const auto m = X11Keys::modifier(xKeyCode)) {
        if (repeat)
            return true;
        if (press)
            down_.insert(xKeyCode);
        else
            down_.erase(xKeyCode);
        deliver(KeyEvent{KeyEvent::Type::flagsChanged, m->storedCode, X11Keys::flags(down_), false, false, std::nullopt});
        return true;
    }
    const std::uint16_t code = X11Keys::storedCode(xKeyCode).value_or(X11Keys::unmappedCode(xKeyCode));
    const std::uint64_t flags = X11Keys::flags(down_) | familyFlags(key->modifiers());
    deliver(KeyEvent{press ? KeyEvent::Type::keyDown : KeyEvent::Type::keyUp, code, flags, repeat, false, std::nullopt});
    return true;
}

void QtKeyMonitor::deliver(const KeyEvent& event)
{
    // A copy: the handler may end the capture, which removes this monitor.
    if (auto handler = handler_)
        handler(event);
}

} // namespace orvane
