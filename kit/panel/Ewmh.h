#pragma once

// The few EWMH requests the floating windows need from an X11 window manager.
// Every function does nothing (or answers nothing) when the application does
// not run on X11.

#include <QRect>
#include <QWindow>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvane::kit::Ewmh {

bool available();

// Marks a window that is about to be shown as sticky (on every desktop),
// outside the task bar and the pager, and above normal windows when asked.
// Call before the window is mapped; the window manager reads it at the map.
void prepareFloating(QWindow* window, bool above);

// Lets every click through the window manager's frame around a window that
// ignores input (the window's own input region is Qt's business). Call once
// the window is mapped.
void dropFrameInput(QWindow* window);

// Asks the window manager to activate the window as a pager would (source
// indication 2), which focus-stealing prevention lets through.
void forceActivate(QWindow* window);

// The window the window manager reports as active (_NET_ACTIVE_WINDOW);
// nothing without a window manager or when no window is active.
std::optional<std::uint32_t> activeWindow();

// What the frontmost application shows: its process id and the normal,
// viewable windows it owns, front to back, with their frames in root
// coordinates.
struct WindowInfo {
    std::uint32_t id = 0;
    QRect frame;
};
struct FrontmostApplication {
    std::uint32_t pid = 0;
    std::vector<WindowInfo> windows;
};
std::optional<FrontmostApplication> frontmostApplication();

} // namespace orvane::kit::Ewmh
