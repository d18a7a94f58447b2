#pragma once

// Shows a menu's content in one QMenu that is refilled on every opening. The
// submenus are QMenu objects kept for the life of the menu (a tray exports a
// menu's submenus when it is attached, so they must exist by then); their
// items are replaced like those of the root. Items show their tool tips; a
// menu exported to the tray host has no field for them.

#include <QMenu>
#include <memory>
#include <vector>

#include "app/menu/logic/MenuItem.h"

namespace orvane::menu {

class QtMenu {
public:
    // Enough submenus for the status menu; more are made when a menu needs them.
    explicit QtMenu(int submenus = 4);
    ~QtMenu();
    QtMenu(const QtMenu&) = delete;
    QtMenu& operator=(const QtMenu&) = delete;

    QMenu* root() const { return root_.get(); }
    // Replaces every item with those of the given menu.
    void show(const Menu& menu);

private:
    void fill(QMenu* into, const std::vector<MenuItem>& items, std::size_t& nextSubmenu);
    QMenu* submenu(std::size_t index);

    std::unique_ptr<QMenu> root_;
    std::vector<QMenu*> submenus_; // children of the root
};

// The key sequence of a menu shortcut: function, arrow and paging keys from
// their private-use code points, Command as Meta, Option as Alt.
QKeySequence keySequence(const MenuShortcut& shortcut);

} // namespace orvane::menu
