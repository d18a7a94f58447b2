import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// One segment of a two-way switch: a symbol and a text, filled when selected.
AbstractButton {
    id: control

    property string symbol: ""
    property bool selected: false

    implicitHeight: SettingsStyle.controlHeight
    leftPadding: 12
    rightPadding: 12
    Accessible.role: Accessible.PageTab
    Accessible.name: text
    Accessible.selected: selected

    contentItem: RowLayout {
        spacing: 5
        SymbolImage {
            symbol: control.symbol
            size: 12
            color: control.selected ? "white" : SettingsStyle.primary
        }
        Label {
            text: control.text
            font.pixelSize: SettingsStyle.controlSize
            color: control.selected ? "white" : SettingsStyle.primary
        }
    }
    background: Rectangle {
        radius: SettingsStyle.fieldRadius
        color: control.selected ? SettingsStyle.accent : SettingsStyle.fieldFill
        border.width: control.visualFocus ? 2 : 0
        border.color: SettingsStyle.accent
    }
}
