#pragma once

// Which screen a floating window belongs on: the screen under the mouse, the
// screen of the frontmost application's front window, and the pure rule that
// picks a screen from window and screen rectangles. Main thread only.

#include <QRect>
#include <QScreen>
#include <optional>
#include <vector>

namespace orvane::kit::ScreenHelpers {

// The first screen, in the order of the screen list, that holds the mouse
// pointer; the primary screen when none does (which may itself be absent).
QScreen* underMouse();

// The screen that holds the frontmost application's front window (through
// the window manager's active window and stacking list); `underMouse()` when
// there is no such window or it lies on no screen.
QScreen* withFrontmostWindow();

// The first window larger than 100 x 100 (strictly, both sides) decides: the
// index of the first screen that contains its centre (left and top edges
// inclusive, right and bottom exclusive). Windows and screens share X11's
// coordinates (origin at the top left, y growing downwards). Nothing when no
// screen is given, no window qualifies, or its centre lies on no screen:
// later windows are not tried.
std::optional<std::size_t> screenIndex(const std::vector<QRect>& windowBounds, const std::vector<QRect>& screens);

} // namespace orvane::kit::ScreenHelpers
