import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// One segment of a two-way switch: a symbol and a text, filled when selected.
// A tab button, so that a screen reader hears a page tab and which one is on.
TabButton {
    id: control

    property string symbol: ""
    property bool selected: false

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: SettingsStyle.controlHeight
    leftPadding: 12
    rightPadding: 12
    autoExclusive: false
    // The checked state follows `selected`, never the click.
    checked: selected
    onToggled: checked = Qt.binding(() => control.selected)
    Accessible.name: text
    Accessible.selected: selected
    Accessible.onPressAction: if (enabled) clicked()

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
