import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// One entry of a hand-built menu: a text, a check mark when it is the chosen
// entry, a chevron when it opens a submenu.
AbstractButton {
    id: control

    property bool marked: false
    property bool submenu: false

    Layout.fillWidth: true
    implicitHeight: 24
    leftPadding: 8
    rightPadding: 8
    hoverEnabled: true
    Accessible.role: Accessible.MenuItem
    Accessible.name: text
    Accessible.checked: marked
    Accessible.onPressAction: if (enabled) clicked()

    contentItem: RowLayout {
        spacing: 6
        SymbolImage {
            symbol: "checkmark"
            size: 11
            opacity: control.marked ? 1 : 0
            color: SettingsStyle.primary
        }
        Label {
            Layout.fillWidth: true
            text: control.text
            elide: Text.ElideRight
            font.pixelSize: SettingsStyle.bodySize
            color: SettingsStyle.primary
        }
        SymbolImage {
            visible: control.submenu
            symbol: "chevron.right"
            size: 9
            color: SettingsStyle.secondary
        }
    }
    background: Rectangle {
        radius: 5
        color: control.hovered || control.visualFocus ? SettingsStyle.fieldFill : "transparent"
    }
}
