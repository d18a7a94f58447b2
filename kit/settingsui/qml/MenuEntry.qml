import QtQuick
import QtQuick.Controls

// A menu item a screen reader can choose: named by its text, and its Press
// does what a click does (Qt Quick offers menu items no Press of their own).
// Made by a menu's delegate, the item of a submenu opens the submenu.
MenuItem {
    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()
}
