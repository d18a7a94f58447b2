pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// The right column of the card: the header (a group's name field, or the
// filter's title), the column titles, one row per shown entry and the
// new-entry row.
ColumnLayout {
    id: table

    required property var viewModel

    spacing: 0

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.topMargin: 10
        Layout.bottomMargin: 4
        spacing: 8

        TextField {
            id: groupName
            objectName: "dictionary.groupName"
            visible: table.viewModel.filterKind === "group"
            Layout.fillWidth: true
            text: table.viewModel.groupName
            placeholderText: "Название группы"
            Accessible.name: "Название группы"
            font.pixelSize: SettingsStyle.bodySize
            font.weight: Font.DemiBold
            color: SettingsStyle.primary
            placeholderTextColor: SettingsStyle.tertiary
            leftPadding: 0
            background: null
            onTextEdited: table.viewModel.setGroupName(text)
        }
        AbstractButton {
            id: groupMenuButton
            objectName: "dictionary.groupMenu"
            visible: table.viewModel.filterKind === "group"
            implicitWidth: 18
            implicitHeight: 18
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: "Действия с группой"
            Accessible.onPressAction: clicked()
            onClicked: groupMenu.popup(groupMenuButton, 0, groupMenuButton.height)

            contentItem: SymbolImage {
                symbol: "ellipsis.circle"
                color: SettingsStyle.secondary
                size: 16
            }

            Menu {
                id: groupMenu

                MenuEntry {
                    objectName: "dictionary.groupMenu.remove"
                    text: "Удалить группу (слова останутся)"
                    onTriggered: table.viewModel.removeGroup(table.viewModel.selectedGroupID)
                }
            }
        }
        Label {
            visible: table.viewModel.filterKind !== "group"
            Layout.fillWidth: true
            text: table.viewModel.headerTitle
            font.pixelSize: SettingsStyle.bodySize
            font.weight: Font.DemiBold
            color: SettingsStyle.primary
        }
    }

    DividedRows {
        Layout.fillWidth: true

        TableHeader {
            columns: [{
                    "title": "Слова и формы"
                }, {
                    "title": "",
                    "width": 14
                }, {
                    "title": "Заменить на",
                    "width": 130
                }, {
                    "title": "",
                    "width": 16
                }]
        }

        // The entries in a column of their own: the table's rows come and go
        // as the filter changes, and each draws its own divider above it.
        Column {
            id: entryRows
            Layout.fillWidth: true
            visible: entryList.count > 0

            Repeater {
                id: entryList
                model: table.viewModel.entries

                DictionaryRow {
                    width: entryRows.width
                    rows: table.viewModel.entries
                    groupChoices: table.viewModel.groupChoices
                }
            }
        }

        DictionaryNewRow {
            Layout.fillWidth: true
            viewModel: table.viewModel
        }
    }
}
