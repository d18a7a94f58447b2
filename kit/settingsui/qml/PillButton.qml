import QtQuick
import QtQuick.Controls

// A button with a rounded field-coloured (or, prominent, accent-coloured)
// background; a destructive plain button has a red label.
AbstractButton {
    id: control

    property bool prominent: false
    property bool destructive: false

    leftPadding: 10
    rightPadding: 10
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: SettingsStyle.controlHeight
    opacity: !enabled ? 0.4 : (pressed ? 0.7 : 1.0)
    Accessible.role: Accessible.Button
    Accessible.name: text

    contentItem: Text {
        text: control.text
        font.pixelSize: SettingsStyle.controlSize
        font.weight: Font.Medium
        color: control.prominent ? "white" : (control.destructive ? SettingsStyle.red : SettingsStyle.primary)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: SettingsStyle.fieldRadius
        color: control.prominent ? SettingsStyle.accent : SettingsStyle.fieldFill
        border.width: control.visualFocus ? 2 : 0
        border.color: SettingsStyle.accent
    }
}
