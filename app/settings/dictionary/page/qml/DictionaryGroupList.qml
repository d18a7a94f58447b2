pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// The left column of the card: all words, the ungrouped ones, the groups with
// their counts, and the button that adds a group.
ColumnLayout {
    id: list

    required property var viewModel

    spacing: 2

    Item {
        implicitHeight: 6
    }

    Repeater {
        model: list.viewModel.groups

        ColumnLayout {
            id: entry

            required property int index
            required property string kind
            required property string groupID
            required property string title
            required property string symbol
            required property int count
            required property bool selected
            required property bool firstGroup

            Layout.fillWidth: true
            Layout.leftMargin: 6
            Layout.rightMargin: 6
            spacing: 2

            Rectangle {
                visible: entry.firstGroup
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                Layout.leftMargin: 6
                Layout.rightMargin: 6
                implicitHeight: 1
                color: SettingsStyle.divider
            }

            DictionaryFolderItem {
                Layout.fillWidth: true
                objectName: entry.kind === "group" ? "dictionary.group." + (entry.index - 2) : "dictionary." + entry.kind
                title: entry.title
                symbol: entry.symbol
                count: entry.count
                selected: entry.selected
                deletable: entry.kind === "group"
                onClicked: {
                    if (entry.kind === "all")
                        list.viewModel.selectAll()
                    else if (entry.kind === "ungrouped")
                        list.viewModel.selectUngrouped()
                    else
                        list.viewModel.selectGroup(entry.groupID)
                }
                onRemoveRequested: list.viewModel.removeGroup(entry.groupID)
            }
        }
    }

    AbstractButton {
        id: addGroup
        objectName: "dictionary.addGroup"
        Layout.leftMargin: 6
        leftPadding: 8
        rightPadding: 8
        topPadding: 5
        bottomPadding: 5
        text: "Группа"
        Accessible.role: Accessible.Button
        Accessible.name: "Добавить группу"
        Accessible.onPressAction: clicked()
        onClicked: list.viewModel.addGroup()

        contentItem: Row {
            spacing: 4

            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "plus"
                color: SettingsStyle.accent
                size: 12
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: addGroup.text
                font.pixelSize: SettingsStyle.controlSize
                color: SettingsStyle.accent
            }
        }
    }

    Item {
        implicitHeight: 6
    }
}
