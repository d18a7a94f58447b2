#pragma once

// Launch at login over the login item: read, switch, apply the default once
// per installation. Holds no state of its own; callable from any thread.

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

} // namespace orvane::LaunchAtLogin
