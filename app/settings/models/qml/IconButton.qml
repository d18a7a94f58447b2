import QtQuick
import QtQuick.Controls
import TarvikSettingsUI

// A capsule button that shows a symbol instead of a text; its tooltip is also
// its accessible name. A destructive one draws the symbol in red.
AbstractButton {
    id: control

    property string symbol: ""
    property string tooltip: ""
    property bool destructive: false
    // Plain: no capsule, only the symbol in the secondary colour.
    property bool plain: false

    implicitWidth: plain ? 22 : 30
    implicitHeight: plain ? 22 : SettingsStyle.controlHeight
    opacity: !enabled ? 0.4 : (pressed ? 0.7 : 1.0)
    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    Accessible.onPressAction: if (enabled) clicked()
    ToolTip.visible: hovered && tooltip !== ""
    ToolTip.text: tooltip
    hoverEnabled: true

    contentItem: Item {
        SymbolImage {
            anchors.centerIn: parent
            symbol: control.symbol
            size: 12
            color: control.destructive ? SettingsStyle.red : SettingsStyle.secondary
        }
    }
    background: Rectangle {
        radius: SettingsStyle.fieldRadius
        color: control.plain ? "transparent" : SettingsStyle.fieldFill
        border.width: control.visualFocus ? 2 : 0
        border.color: SettingsStyle.accent
    }
}
