#pragma once

// A drag with the mouse as a hand makes it, through XTest: a press, the
// pointer moved in small steps, a rest, a release.

#include <functional>
#include <optional>
#include <utility>
#include <string>

namespace orvane::e2e {

// Presses the left button at (x, y) on `display`, moves the pointer `dy`
// points vertically in steps of 3, calls `beforeRelease` (a screenshot of the
// drag) and releases the button there.
bool pointerDrag(const std::string& display, int x, int y, int dy, const std::function<void()>& beforeRelease = {});

// Where the client area of the managed window of process `pid` with this
// title begins on the screen; none when there is no such window.
std::optional<std::pair<int, int>> windowOrigin(const std::string& display, int pid, const std::string& title);

} // namespace orvane::e2e
