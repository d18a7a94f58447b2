import QtQuick
import QtQuick.Controls
import TarvikSettingsUI

// A borderless button showing a symbol; its help text is its accessible name.
AbstractButton {
    id: button

    property string symbol: ""
    property string help: ""

    implicitWidth: 20
    implicitHeight: 20
    opacity: !enabled ? 0.4 : (pressed ? 0.6 : 1.0)
    Accessible.role: Accessible.Button
    Accessible.name: help
    Accessible.onPressAction: if (enabled) clicked()
    ToolTip.visible: hovered && help !== ""
    ToolTip.text: help
    ToolTip.delay: 600

    contentItem: Item {
        SymbolImage {
            anchors.centerIn: parent
            symbol: button.symbol
            size: 14
            color: SettingsStyle.secondary
        }
    }
}
