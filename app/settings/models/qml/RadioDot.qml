import QtQuick
import QtQuick.Controls
import TarvikSettingsUI

// A 16 px ring: thick in the accent colour when on, thin and faint when off.
// Clickable only when `clickable`. A radio button, so that a screen reader
// hears whether its row is the chosen one.
RadioButton {
    id: dot

    property bool on: false
    property bool clickable: true

    enabled: clickable
    implicitWidth: 16
    implicitHeight: 16
    padding: 0
    spacing: 0
    autoExclusive: false
    // The checked state follows `on`, never the click; Toggle and Press click.
    checked: on
    onToggled: checked = Qt.binding(() => dot.on)
    indicator: null
    Accessible.onToggleAction: if (enabled) clicked()
    Accessible.onPressAction: if (enabled) clicked()

    contentItem: Item {}
    background: Rectangle {
        radius: 8
        color: "transparent"
        border.width: dot.on ? 5 : 1.5
        border.color: dot.on ? SettingsStyle.accent : Qt.rgba(SettingsStyle.primary.r, SettingsStyle.primary.g,
                                                            SettingsStyle.primary.b, 0.25)
    }
}
