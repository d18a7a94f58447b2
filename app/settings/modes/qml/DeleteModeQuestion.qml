import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// The question before a mode is deleted for good, naming what goes with it.
Popup {
    id: question

    required property var card
    required property string prefix

    parent: Overlay.overlay
    modal: true
    // Takes the keys while shown: Escape answers "Отмена".
    focus: true
    visible: question.card.confirmingDelete
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 40 : 420)
    padding: 20
    onClosed: question.card.cancelDelete()

    background: Rectangle {
        radius: SettingsStyle.cardRadius
        color: SettingsStyle.pageBackground
        border.width: 1
        border.color: SettingsStyle.outline
    }

    contentItem: ColumnLayout {
        spacing: 12

        Label {
            Layout.fillWidth: true
            text: question.card.deleteQuestion
            wrapMode: Text.Wrap
            font.pixelSize: SettingsStyle.bodySize
            font.weight: Font.DemiBold
            color: SettingsStyle.primary
        }
        Label {
            Layout.fillWidth: true
            text: question.card.deleteDetails
            wrapMode: Text.Wrap
            font.pixelSize: SettingsStyle.controlSize
            color: SettingsStyle.secondary
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item {
                Layout.fillWidth: true
            }
            PillButton {
                objectName: question.prefix + ".deleteCancel"
                text: "Отмена"
                onClicked: question.card.cancelDelete()
            }
            PillButton {
                objectName: question.prefix + ".deleteConfirm"
                text: "Удалить"
                destructive: true
                onClicked: question.card.confirmDelete()
            }
        }
    }
}
