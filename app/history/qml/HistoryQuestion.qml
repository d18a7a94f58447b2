import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// A confirmation over the window: a title, an optional message, a destructive
// action and "Отмена". Shown while `shown` is true; either answer is reported.
Popup {
    id: question

    property bool shown: false
    property string title: ""
    property string message: ""
    property string actionText: ""
    signal accepted()
    signal dismissed()

    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 3) : 0
    width: parent ? Math.min(420, parent.width - 40) : 420
    modal: true
    // Takes the keys while shown: Escape answers "Отмена".
    focus: true
    padding: 20
    visible: shown
    closePolicy: Popup.CloseOnEscape
    onClosed: if (shown) dismissed()

    background: Rectangle {
        radius: SettingsStyle.cardRadius
        color: SettingsStyle.pageBackground
        border.color: SettingsStyle.outline
    }

    contentItem: ColumnLayout {
        spacing: 12

        Text {
            text: question.title
            color: SettingsStyle.primary
            font.pixelSize: SettingsStyle.bodySize
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Text {
            visible: question.message !== ""
            text: question.message
            color: SettingsStyle.secondary
            font.pixelSize: SettingsStyle.controlSize
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        RowLayout {
            spacing: 8
            Layout.alignment: Qt.AlignRight

            PillButton {
                objectName: question.objectName + ".cancel"
                text: "Отмена"
                onClicked: question.dismissed()
            }
            PillButton {
                objectName: question.objectName + ".confirm"
                text: question.actionText
                destructive: true
                onClicked: question.accepted()
            }
        }
    }
}
