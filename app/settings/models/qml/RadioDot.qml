import QtQuick
import QtQuick.Controls
import TarvikSettingsUI

// A 16 px ring: thick in the accent colour when on, thin and faint when off.
// Clickable only when `clickable`.
AbstractButton {
    id: dot

    property bool on: false
    property bool clickable: true

    enabled: clickable
    implicitWidth: 16
    implicitHeight: 16
    checkable: false
    Accessible.role: Accessible.RadioButton
    Accessible.checked: on

    contentItem: Item {}
    background: Rectangle {
        radius: 8
        color: "transparent"
        border.width: dot.on ? 5 : 1.5
        border.color: dot.on ? SettingsStyle.accent : Qt.rgba(SettingsStyle.primary.r, SettingsStyle.primary.g,
                                                            SettingsStyle.primary.b, 0.25)
    }
}
