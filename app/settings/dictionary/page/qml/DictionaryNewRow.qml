import QtQuick
import QtQuick.Layouts
import TarvikSettingsUI

// The last line of the table: forms, an optional replacement, "Добавить".
// Where one line would cut the forms field's prompt short (the smallest
// window), the forms field takes a line of its own above the rest.
Item {
    id: newRow

    required property var viewModel

    // The forms field's room on one line beside the others at their widest.
    readonly property real formsRoom: width - line.anchors.leftMargin - line.anchors.rightMargin
        - arrow.Layout.preferredWidth - replacement.Layout.maximumWidth - add.implicitWidth - 3 * line.columnSpacing
    readonly property bool twoLines: formsRoom < prompt.advanceWidth + forms.leftPadding + forms.rightPadding

    implicitHeight: line.implicitHeight + 16

    TextMetrics {
        id: prompt
        font: forms.font
        text: forms.placeholderText
    }

    GridLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        columns: newRow.twoLines ? 3 : 4
        columnSpacing: 8
        rowSpacing: 8

        SettingsField {
            id: forms
            objectName: "dictionary.newForms"
            // Both fields start from 90: the replacement grows to its 130
            // first, the forms take the rest.
            Layout.columnSpan: newRow.twoLines ? 3 : 1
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
            id: arrow
            symbol: "arrow.right"
            color: SettingsStyle.secondary
            size: 11
            Layout.preferredWidth: 14
        }
        SettingsField {
            id: replacement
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
            id: add
            objectName: "dictionary.add"
            text: "Добавить"
            prominent: true
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
            enabled: newRow.viewModel.canAdd
            onClicked: newRow.viewModel.add()
        }
    }
}
