import QtQuick
import QtQuick.Layouts
import TarvikSettingsUI

// The last line of the table: forms, an optional replacement, "Добавить".
Item {
    id: newRow

    required property var viewModel

    implicitHeight: line.implicitHeight + 16

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 8

        SettingsField {
            objectName: "dictionary.newForms"
            // Both fields start from 90: the replacement grows to its 130
            // first, the forms take the rest; a narrow window shrinks the
            // replacement back towards 90, so neither becomes a sliver.
            Layout.fillWidth: true
            Layout.minimumWidth: 90
            Layout.preferredWidth: 90
            text: newRow.viewModel.newFrom
            placeholderText: "Новое слово или формы через запятую"
            Accessible.name: "Слова"
            onTextEdited: newRow.viewModel.setNewFrom(text)
            onAccepted: newRow.viewModel.add()
        }
        SymbolImage {
            symbol: "arrow.right"
            color: SettingsStyle.secondary
            size: 11
            Layout.preferredWidth: 14
        }
        SettingsField {
            objectName: "dictionary.newReplacement"
            Layout.fillWidth: true
            Layout.minimumWidth: 90
            Layout.preferredWidth: 130
            Layout.maximumWidth: 130
            text: newRow.viewModel.newTo
            placeholderText: "необязательно"
            Accessible.name: "Замена"
            onTextEdited: newRow.viewModel.setNewTo(text)
            onAccepted: newRow.viewModel.add()
        }
        PillButton {
            objectName: "dictionary.add"
            text: "Добавить"
            prominent: true
            enabled: newRow.viewModel.canAdd
            onClicked: newRow.viewModel.add()
        }
    }
}
