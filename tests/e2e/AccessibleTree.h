#pragma once

// An application's windows as a screen reader sees them over AT-SPI: its
// elements by role and name, pressed through their actions, focused, and
// found on the screen.

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orvane::e2e {

struct AccessibleNode {
    std::string role; // "push button", "page tab", "text", "frame", …
    std::string name;
    int x = 0, y = 0, width = 0, height = 0; // on the screen
    bool showing = false;
};

namespace AccessibleTree {

// Every element of the application with this process id, in tree order
// (elements not showing left out).
std::vector<AccessibleNode> elements(pid_t pid);
// Whether an element with this role and a name starting with `prefix` is showing.
std::optional<AccessibleNode> find(pid_t pid, const std::string& role, const std::string& prefix);
// Waits until `found` holds for the application's elements.
bool waitFor(pid_t pid, const std::function<bool(const std::vector<AccessibleNode>&)>& found, double seconds);
// Runs the element's "Press" action once it shows (waiting up to `seconds`);
// whether it showed, has the action and the action ran.
bool press(pid_t pid, const std::string& role, const std::string& prefix, double seconds = 60);
// Gives the element the keyboard focus once it shows (waiting up to `seconds`).
bool focus(pid_t pid, const std::string& role, const std::string& prefix, double seconds = 60);

} // namespace AccessibleTree

} // namespace orvane::e2e
