#pragma once

// A menu as plain values: what the status menu shows at one opening, built
// from the application's state by a pure function and turned into widgets
// by a thin Qt layer. Each actionable item carries its action, captured when
// the menu was built.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/settings/Hotkey.h"

namespace orvane::menu {

// The key shown beside an item: one character (the function, arrow and
// paging keys as private-use code points U+F700…U+F72D, as the menu tables
// name them) and the modifier flags held with it.
struct MenuShortcut {
    char32_t key = 0;
    HotkeyModifiers modifiers;
    friend bool operator==(const MenuShortcut&, const MenuShortcut&) = default;
};

struct MenuItem {
    enum class Kind {
        action, // an item that does something when chosen
        text,   // a plain line without action (shown disabled)
        separator,
        submenu, // a title with `children`
    };

    Kind kind = Kind::action;
    std::string title;
    std::string symbol; // a symbol name ("mic", "gearshape"); empty for none
    std::optional<MenuShortcut> shortcut;
    bool enabled = true;
    std::optional<bool> checked; // present for choice items
    std::string tooltip;
    std::string badge; // a short text at the item's end (the time of a record)
    std::function<void()> action;
    std::vector<MenuItem> children;

    static MenuItem separator()
    {
        MenuItem item;
        item.kind = Kind::separator;
        return item;
    }
    static MenuItem text(std::string title)
    {
        MenuItem item;
        item.kind = Kind::text;
        item.title = std::move(title);
        item.enabled = false;
        return item;
    }

    // Everything but the action (which cannot be compared).
    friend bool operator==(const MenuItem& a, const MenuItem& b)
    {
        return a.kind == b.kind && a.title == b.title && a.symbol == b.symbol && a.shortcut == b.shortcut
            && a.enabled == b.enabled && a.checked == b.checked && a.tooltip == b.tooltip && a.badge == b.badge
            && a.children == b.children;
    }
};

using Menu = std::vector<MenuItem>;

} // namespace orvane::menu
