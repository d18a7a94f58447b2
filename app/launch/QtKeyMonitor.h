#pragma once

// The key monitor of hotkey recording in this application: while installed,
// an event filter on the application takes every key press and release (and
// the shortcut checks before them), so nothing reaches the windows, and
// hands them on as key events in the stored numbering through the X11 key
// table (X key codes from the events' native scan codes). Modifier keys
// become flags-changed events with the flags held after them.

#include <QObject>
#include <set>

#include "app/settings/hotkey/HotkeyCapture.h"

namespace orvane {

class QtKeyMonitor final : public QObject, public settings::HotkeyCapture::KeyMonitor {
public:
    void install(std::function<void(const KeyEvent&)> handler) override;
    void remove() override;
    void beep() override;
    QObject* activeWindow() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void deliver(const KeyEvent& event);

    std::function<void(const KeyEvent&)> handler_;
    std::set<unsigned> down_; // X key codes down since the monitor was installed
    bool installed_ = false;
};

} // namespace orvane
