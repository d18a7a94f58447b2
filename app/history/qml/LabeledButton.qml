import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// A borderless button with a symbol and a title, 12 px.
AbstractButton {
    id: button

    property string symbol: ""
    property bool chevron: false

    implicitWidth: implicitContentWidth
    implicitHeight: 22
    opacity: !enabled ? 0.4 : (pressed ? 0.6 : 1.0)
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()

    contentItem: RowLayout {
        spacing: 4

        SymbolImage {
            symbol: button.symbol
            size: 12
            color: SettingsStyle.secondary
        }
        Text {
            text: button.text
            font.pixelSize: SettingsStyle.controlSize
            color: SettingsStyle.secondary
        }
        SymbolImage {
            visible: button.chevron
            symbol: "chevron.down"
            size: 8
            color: SettingsStyle.secondary
        }
    }
}
