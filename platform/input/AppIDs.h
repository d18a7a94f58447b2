#pragma once

// The stored application ids of the default mode rules and insertion
// overrides name applications the way they were first written down
// ("com.apple.Terminal", "com.tdesktop.Telegram"). This table maps the ids a
// Linux desktop reports (desktop-entry id, window class) onto them, so that
// those defaults hold here too; an application outside the table keeps its
// own id.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ActiveApplication.h"

namespace orvane::AppIDs {

// The stored id for a Linux id, compared without letter case; none when the
// table has no row for it.
std::optional<std::string> mapped(std::string_view linuxID);

// The Linux ids the table maps onto this stored id, in the table's order;
// empty for a stored id outside the table.
std::vector<std::string> linuxIDs(std::string_view storedID);

// The id a person is shown for a stored id: the first Linux id the table
// maps onto it, else the stored id itself.
std::string shownID(std::string_view storedID);

// The application's id as rules and overrides store it: the mapped desktop
// id, else the mapped window class, else the desktop id, else the window
// class; none when the application reports neither.
std::optional<std::string> storedID(const ActiveApplication& app);

// Terminal emulators: Ctrl+Z there suspends the program in them, and there
// is no undo of typed text.
bool isTerminal(std::string_view storedID);
// Applications whose paste shortcut is Ctrl+Shift+V (terminals).
bool pastesWithShift(std::string_view storedID);

inline constexpr std::string_view fileManager = "com.apple.finder";
inline constexpr std::string_view firefox = "org.mozilla.firefox";

} // namespace orvane::AppIDs
