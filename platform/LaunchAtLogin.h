#pragma once

// Launch at login over the login item: read, switch, apply the default once
// per installation. Holds no state of its own; callable from any thread.

#include <optional>
#include <string>
#include <string_view>

#include "core/common/DefaultsStore.h"
#include "platform/Autostart.h"

namespace orvane::LaunchAtLogin {

bool isEnabled(const Autostart& item);
// Registered, but the user has not allowed it yet.
bool needsApproval(const Autostart& item);
// Registers or unregisters when the wanted state differs; a refusal is
// logged ("Автозапуск: …") and shows in the returned state.
bool setEnabled(Autostart& item, bool on);
// The first call for `key` stores true under it and, when `defaultOn`,
// registers the item; every call returns whether the item is now enabled.
bool applyDefaultOnce(Autostart& item, DefaultsStore& defaults, bool defaultOn, std::string_view key);

// What is said where the desktop has no settings of the programs started at login.
inline constexpr std::string_view managedHereText
    = "У этого рабочего стола нет настроек автозапуска: Orvane сам ведёт свою запись orvane.desktop в папке "
      "~/.config/autostart.";
// Opens the desktop's settings of the programs started at login; where there
// are none, opens nothing and gives `managedHereText` to show instead.
std::optional<std::string> openSystemSettings(Autostart& item);

} // namespace orvane::LaunchAtLogin
