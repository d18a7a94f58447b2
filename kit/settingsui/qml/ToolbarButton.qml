import QtQuick
import QtQuick.Controls

// An icon-only toolbar button; its text is its accessible name and tooltip.
AbstractButton {
    id: button

    property string symbol: ""

    implicitWidth: 28
    implicitHeight: 26
    opacity: enabled ? 1.0 : 0.35
    Accessible.role: Accessible.Button
    Accessible.name: text
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: text

    contentItem: Item {
        SymbolImage {
            anchors.centerIn: parent
            symbol: button.symbol
            size: 14
            color: SettingsStyle.primary
        }
    }
    background: Rectangle {
        radius: 6
        color: button.pressed ? SettingsStyle.fieldFill : "transparent"
        border.width: button.visualFocus ? 2 : 0
        border.color: SettingsStyle.accent
    }
}
