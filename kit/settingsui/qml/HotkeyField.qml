import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A hotkey field over its view-model (`hotkey`: text, recording, tone,
// tooltip, showsClear, warnings, compact; activate(), clear()). A click
// starts or cancels the recording. The shortcut button's objectName is the
// field's objectName + ".button", the clear button's + ".clear".
ColumnLayout {
    id: field

    required property var hotkey
    // What a screen reader says before the shortcut ("Горячая клавиша диктовки").
    property string accessibleName: ""

    spacing: 4

    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: 6

        AbstractButton {
            id: shortcut
            objectName: field.objectName + ".button"
            implicitHeight: SettingsStyle.controlHeight
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            leftPadding: 10
            rightPadding: 10
            topPadding: 0
            bottomPadding: 0
            text: field.hotkey.text
            Accessible.role: Accessible.Button
            Accessible.name: field.accessibleName === "" ? text : field.accessibleName + ": " + text
            Accessible.description: field.hotkey.tooltip
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: field.hotkey.tooltip
            onClicked: field.hotkey.activate()

            contentItem: Text {
                text: shortcut.text
                font.pixelSize: SettingsStyle.controlSize
                font.weight: Font.Medium
                verticalAlignment: Text.AlignVCenter
                color: field.hotkey.tone === "accent" ? SettingsStyle.accent
                     : field.hotkey.tone === "secondary" ? SettingsStyle.secondary
                     : field.hotkey.tone === "orange" ? SettingsStyle.orange
                     : SettingsStyle.primary
            }
            background: Rectangle {
                radius: SettingsStyle.fieldRadius
                color: SettingsStyle.fieldFill
                border.width: field.hotkey.recording || shortcut.visualFocus ? 1.5 : 0
                border.color: SettingsStyle.accent
            }
        }

        AbstractButton {
            objectName: field.objectName + ".clear"
            visible: field.hotkey.showsClear
            implicitWidth: 26
            implicitHeight: 26
            Accessible.role: Accessible.Button
            Accessible.name: "Убрать сочетание"
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: "Убрать сочетание"
            onClicked: field.hotkey.clear()

            contentItem: Item {
                SymbolImage {
                    anchors.centerIn: parent
                    symbol: "xmark"
                    size: 9
                    color: SettingsStyle.secondary
                }
            }
            background: Rectangle {
                radius: width / 2
                color: SettingsStyle.fieldFill
            }
        }
    }

    Repeater {
        model: field.hotkey.compact ? [] : field.hotkey.warnings

        Label {
            required property string modelData
            Layout.alignment: Qt.AlignRight
            Layout.maximumWidth: 320
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.Wrap
            text: modelData
            font.pixelSize: SettingsStyle.captionSize
            color: SettingsStyle.orange
        }
    }
}
