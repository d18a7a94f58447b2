#pragma once

// The applications the "Добавить" menus offer (running ones, by the id rules
// and overrides store) and an application's icon.

#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "platform/DesktopApplications.h"

namespace orvane::settings {

struct RunningApp {
    std::string bundleID; // the id rules and overrides store
    std::string name;
    friend bool operator==(const RunningApp&, const RunningApp&) = default;
};

// One entry per running application (its windows counted once), ordinary
// windows only, named by its desktop entry (else its window's name, else its
// id); sorted by name in code point order, equal names in the session's order.
// Two running instances of one application give two entries.
std::vector<RunningApp> runningApps(RunningWindows& windows, InstalledApplications& installed);

// The icon of the application with this stored id: its desktop entry's Icon=
// (a theme icon name or a file path); none when no installed application has
// the id. Asked anew on every call.
std::optional<std::string> appIcon(InstalledApplications& installed, const std::string& bundleID);
// The same icon as an image address for the views ("image://icon/…", drawn by
// the theme icon provider); empty when there is none.
QString appIconSource(InstalledApplications& installed, const std::string& bundleID);

} // namespace orvane::settings
