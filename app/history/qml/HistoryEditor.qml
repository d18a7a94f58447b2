pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import TarvikSettingsUI

// The inline editor of a record's final text, with the new words offered for
// the dictionary while the text changes.
ColumnLayout {
    id: editor

    required property var viewModel
    required property var record
    required property string name

    spacing: 8

    GrowingTextEditor {
        objectName: editor.name + ".editor"
        text: editor.record.draft
        accessibleName: "Текст записи"
        Layout.fillWidth: true
        Layout.minimumHeight: 60
        onEdited: text => editor.viewModel.setDraft(text)
    }

    Flow {
        visible: editor.record.suggestions.length > 0
        spacing: 6
        Layout.fillWidth: true

        Text {
            text: "Добавить в словарь:"
            color: SettingsStyle.secondary
            font.pixelSize: SettingsStyle.captionSize
            height: SettingsStyle.controlHeight
            verticalAlignment: Text.AlignVCenter
        }
        Repeater {
            model: editor.record.suggestions

            PillButton {
                required property string modelData
                required property int index
                objectName: editor.name + ".suggestion." + index
                text: modelData
                onClicked: editor.viewModel.addTerm(modelData)
            }
        }
    }

    RowLayout {
        spacing: 8

        PillButton {
            objectName: editor.name + ".save"
            text: "Сохранить"
            prominent: true
            onClicked: editor.viewModel.saveEditing()
        }
        PillButton {
            objectName: editor.name + ".cancel"
            text: "Отмена"
            onClicked: editor.viewModel.cancelEditing()
        }
    }
}
