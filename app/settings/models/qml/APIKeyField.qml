import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// The API-key entry of one service: a masked field, the buttons that fit the
// key's state, the "Где взять" link and the result line. `field` is an
// APIKeyFieldModel; `name` prefixes the objectNames of the parts.
ColumnLayout {
    id: root

    required property var field
    property string name: "apiKey"

    spacing: 4

    RowLayout {
        spacing: 6
        Layout.fillWidth: true

        SymbolImage {
            Layout.preferredWidth: 16
            symbol: "key.fill"
            size: 11
            color: root.field.keyStored ? SettingsStyle.green : SettingsStyle.secondary
        }
        // Drawn like a SettingsField around a plain text input: Qt 6.4's
        // TextField clears its accessible name once it reports a password
        // field, and a screen reader would meet a nameless field.
        Rectangle {
            Layout.fillWidth: true
            Layout.minimumWidth: 160
            implicitHeight: SettingsStyle.controlHeight
            radius: SettingsStyle.fieldRadius
            color: SettingsStyle.fieldFill
            border.width: key.activeFocus ? 1 : 0
            border.color: SettingsStyle.accent

            TextInput {
                id: key
                objectName: root.name + ".field"
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                verticalAlignment: TextInput.AlignVCenter
                clip: true
                echoMode: TextInput.Password
                selectByMouse: true
                activeFocusOnTab: true
                font.pixelSize: SettingsStyle.bodySize
                color: SettingsStyle.primary
                selectionColor: SettingsStyle.accent
                selectedTextColor: SettingsStyle.accentText
                text: root.field.draft
                Accessible.name: "API-ключ"
                onTextEdited: root.field.draft = text
                onAccepted: root.field.submit()

                Text {
                    anchors.fill: parent
                    visible: key.text === ""
                    verticalAlignment: Text.AlignVCenter
                    text: root.field.placeholder
                    elide: Text.ElideRight
                    font: key.font
                    color: SettingsStyle.tertiary
                }
            }
        }
        PillButton {
            objectName: root.name + ".save"
            visible: root.field.canSave
            text: "Сохранить"
            prominent: true
            onClicked: root.field.save()
        }
        PillButton {
            objectName: root.name + ".check"
            visible: root.field.keyStored
            text: "Проверить"
            onClicked: root.field.check()
        }
        IconButton {
            objectName: root.name + ".remove"
            visible: root.field.keyStored
            symbol: "trash"
            destructive: true
            tooltip: "Удалить ключ"
            onClicked: root.field.remove()
        }
        Label {
            objectName: root.name + ".link"
            visible: root.field.keyURL !== ""
            text: "<a href=\"" + root.field.keyURL + "\">Где взять</a>"
            textFormat: Text.StyledText
            linkColor: SettingsStyle.accent
            font.pixelSize: SettingsStyle.captionSize
            Accessible.role: Accessible.Link
            Accessible.name: "Где взять"
            onLinkActivated: link => Qt.openUrlExternally(link)
        }
    }
    Label {
        objectName: root.name + ".result"
        visible: root.field.result !== ""
        text: root.field.result
        Layout.leftMargin: 22
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.pixelSize: SettingsStyle.captionSize
        color: root.field.resultIsSuccess ? SettingsStyle.green : SettingsStyle.orange
    }
}
