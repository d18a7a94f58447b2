#pragma once

// What a user reaches on the private desktop besides the target: the items
// of an application's tray menu (over dbusmenu, as a tray host clicks them)
// and the controls of its windows (over AT-SPI, found by role and name as a
// screen reader finds them).

#include <sys/types.h>

#include <optional>
#include <string>

namespace orvane::e2e {

struct ScreenBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
};

// Clicks the first item of the application's tray menu whose label begins
// with `prefix`, after opening the menu as a tray host does; whether it did.
bool clickTrayMenuItem(pid_t pid, const std::string& prefix);

// The screen box of the first showing control of the application with this
// AT-SPI role name ("text", "push button") and accessible name.
std::optional<ScreenBox> findControl(pid_t pid, const std::string& role, const std::string& name);
// Gives the control the keyboard focus; whether it could.
bool focusControl(pid_t pid, const std::string& role, const std::string& name);

} // namespace orvane::e2e
