#pragma once

// An application's accessible elements read over AT-SPI the way a screen reader
// reads it: elements found by role and name, pressed through their action,
// their text set through the editable-text interface.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <sys/types.h>

typedef struct _AtspiAccessible AtspiAccessible;

namespace orvane::e2e::AccessibleTree {

// The application element of a process; null when it has none.
AtspiAccessible* application(pid_t pid);
// The first element, breadth first, with this role name ("push button") and name;
// null when none is showing.
AtspiAccessible* find(AtspiAccessible* root, const std::string& role, const std::string& name);
// Waits until `find` finds one.
AtspiAccessible* waitFor(pid_t pid, const std::string& role, const std::string& name, double seconds);
// The middle of the element on the screen; none when it has no extents.
std::optional<std::pair<int, int>> center(AtspiAccessible* element);
// The screen origin of the application's top-level element with this role
// and name, showing or not; none when there is none.
std::optional<std::pair<int, int>> topLevelOrigin(pid_t pid, const std::string& role, const std::string& name);
// The key code of a key symbol name ("Control_L", "a") on the display; 0 when none.
unsigned keycode(const std::string& display, const char* keysym);
// Runs the element's first action (a button's press); whether it ran.
bool press(AtspiAccessible* element);
// Replaces the element's text; whether the element took it.
bool setText(AtspiAccessible* element, const std::string& text);

} // namespace orvane::e2e::AccessibleTree
