import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// One permission: a filled check when granted, its name and why it is needed,
// and either "Разрешено" or the button that asks for it or opens its settings.
// `permission` is {id, title, why, granted, action}.
RowLayout {
    id: row

    required property var permission
    signal requested(string id)

    Layout.fillWidth: true
    spacing: 12
    Layout.topMargin: SettingsStyle.rowPaddingTop
    Layout.bottomMargin: SettingsStyle.rowPaddingBottom
    Layout.leftMargin: SettingsStyle.rowPaddingLeading
    Layout.rightMargin: SettingsStyle.rowPaddingTrailing

    SymbolImage {
        symbol: row.permission.granted ? "checkmark.circle.fill" : "circle.dashed"
        size: 16
        color: row.permission.granted ? SettingsStyle.green : SettingsStyle.secondary
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2

        Label {
            Layout.fillWidth: true
            text: row.permission.title
            font.pixelSize: SettingsStyle.bodySize
            font.weight: Font.Medium
            color: SettingsStyle.primary
        }
        Label {
            Layout.fillWidth: true
            text: row.permission.why
            wrapMode: Text.Wrap
            font.pixelSize: SettingsStyle.captionSize
            color: SettingsStyle.secondary
        }
    }
    Item {
        Layout.minimumWidth: 8
    }
    Label {
        visible: row.permission.granted
        text: row.permission.action
        font.pixelSize: SettingsStyle.controlSize
        color: SettingsStyle.green
    }
    PillButton {
        objectName: row.objectName + ".button"
        visible: !row.permission.granted
        prominent: true
        text: row.permission.action
        Accessible.name: row.permission.action + ": " + row.permission.title
        onClicked: row.requested(row.permission.id)
    }
}
