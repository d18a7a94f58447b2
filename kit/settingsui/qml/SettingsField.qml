import QtQuick
import QtQuick.Controls

// A single-line settings field on the field fill, 26 high. Its accessible
// name is its placeholder unless the caller names it.
TextField {
    id: field

    implicitHeight: SettingsStyle.controlHeight
    leftPadding: 8
    rightPadding: 8
    topPadding: 0
    bottomPadding: 0
    verticalAlignment: TextInput.AlignVCenter
    font.pixelSize: SettingsStyle.bodySize
    color: SettingsStyle.primary
    placeholderTextColor: SettingsStyle.tertiary
    Accessible.name: placeholderText

    background: Rectangle {
        radius: SettingsStyle.fieldRadius
        color: SettingsStyle.fieldFill
        border.width: field.activeFocus ? 1 : 0
        border.color: SettingsStyle.accent
    }
}
