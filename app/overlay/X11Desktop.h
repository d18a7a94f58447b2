#pragma once

// The two X11 facts the overlay needs beyond the floating panel: whether a
// compositor runs (without one a window cannot be see-through) and changes of
// the active workspace. Every function does nothing (or answers "unknown") when the
// application does not run on X11.

#include <QRect>

#include <functional>
#include <optional>

class QWidget;

namespace orvane::overlay::X11Desktop {

bool available();
bool compositorRunning();
// Calls `changed` on the main thread when the active workspace changes.
void onWorkspaceChanged(std::function<void()> changed);

} // namespace orvane::overlay::X11Desktop
