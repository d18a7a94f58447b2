import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// Copy, listen, correct, re-run, and the "Ещё" menu of an expanded record.
RowLayout {
    id: bar

    required property var viewModel
    required property var record
    required property string name
    readonly property string recordID: record.recordID

    spacing: 14

    LabeledButton {
        objectName: bar.name + ".copy"
        text: "Копировать"
        symbol: "doc.on.doc"
        onClicked: bar.viewModel.copyShown(bar.recordID)
    }
    LabeledButton {
        objectName: bar.name + ".play"
        visible: bar.record.hasAudio
        text: "Прослушать"
        symbol: "play.fill"
        onClicked: bar.viewModel.play(bar.recordID)
    }
    LabeledButton {
        objectName: bar.name + ".edit"
        text: "Исправить"
        symbol: "pencil"
        onClicked: bar.viewModel.startEditing(bar.recordID)
    }
    LabeledButton {
        objectName: bar.name + ".rerun"
        text: "Распознать заново"
        symbol: "arrow.clockwise"
        chevron: true
        Accessible.role: Accessible.ButtonMenu
        // Under the button, also when Space or a screen reader pressed it.
        onClicked: rerunMenu.popup(0, height)

        RerunMenu {
            id: rerunMenu
            objectName: bar.name + ".rerunMenu"
            viewModel: bar.viewModel
            recordID: bar.recordID
        }
    }
    Item {
        Layout.fillWidth: true
    }
    IconButton {
        objectName: bar.name + ".more"
        symbol: "ellipsis"
        help: "Ещё"
        Accessible.role: Accessible.ButtonMenu
        onClicked: more.popup(0, height)

        Menu {
            id: more

            MenuEntry {
                objectName: bar.name + ".copyRaw"
                visible: bar.record.hasRaw && bar.record.rawDiffers
                height: visible ? implicitHeight : 0
                text: "Скопировать исходный"
                onTriggered: bar.viewModel.copyRaw(bar.recordID)
            }
            MenuEntry {
                objectName: bar.name + ".toggleRaw"
                visible: bar.record.hasRaw
                height: visible ? implicitHeight : 0
                text: bar.record.rawShown ? "Скрыть исходный текст" : "Показать исходный текст"
                onTriggered: bar.viewModel.toggleRaw(bar.recordID)
            }
            MenuSeparator {}
            MenuEntry {
                id: deleteItem
                objectName: bar.name + ".delete"
                text: "Удалить"
                contentItem: Text {
                    text: deleteItem.text
                    color: SettingsStyle.red
                    font.pixelSize: SettingsStyle.bodySize
                    verticalAlignment: Text.AlignVCenter
                }
                onTriggered: bar.viewModel.remove(bar.recordID)
            }
        }
    }
}
