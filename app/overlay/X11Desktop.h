#pragma once

// The few X11 facts the overlay needs beyond Qt: whether a compositor runs
// (without one a window cannot be see-through), keeping a window on every
// workspace, the frontmost application's window, and changes of the active
// workspace. Every function does nothing (or answers "unknown") when the
// application does not run on X11.

#include <QRect>

#include <functional>
#include <optional>

class QWidget;

namespace orvane::overlay::X11Desktop {

bool available();
bool compositorRunning();
// Marks a top-level window for every workspace (before or after it is shown).
void makeSticky(QWidget& window);
// The geometry of the active window in global coordinates (y down).
std::optional<QRect> activeWindowGeometry();
// Calls `changed` on the main thread when the active workspace changes.
void onWorkspaceChanged(std::function<void()> changed);

} // namespace orvane::overlay::X11Desktop
