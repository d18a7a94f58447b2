#pragma once

#include <optional>

#include "app/menu/logic/MenuItem.h"
#include "core/settings/Hotkey.h"

namespace orvane::menu {

// The key a menu item shows for a hotkey: nothing for a lone modifier key or
// a key without a one-character or known name; F1…F20 as U+F704…U+F717, the
// arrows, Home, End and the paging keys as their private-use code points,
// Space, Return, Tab, Backspace and Escape as their control characters,
// other one-character names in lower case. The modifiers keep only Command,
// Option, Control and Shift.
std::optional<MenuShortcut> menuKeyEquivalent(const HotkeySpec& hotkey);

} // namespace orvane::menu
