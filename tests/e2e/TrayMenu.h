#pragma once

// An application's tray menu as a tray host uses it: found through the
// StatusNotifierWatcher by the process that owns the item, opened and
// clicked over dbusmenu (GDBus, without a Qt application in the test).

#include <sys/types.h>

#include <string>

namespace orvane::e2e {

// Clicks the first item of the application's tray menu whose label begins
// with `prefix`, after opening the menu as a tray host does; whether it did.
bool clickTrayMenuItem(pid_t pid, const std::string& prefix);

} // namespace orvane::e2e
