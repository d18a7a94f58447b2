pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// One entry of the table: its forms as chips with a field for a new one,
// the replacement, and the delete button. The whole row takes hovering,
// dropped chips and the right click.
Item {
    id: row

    required property int index
    required property string entryID
    required property var chips
    required property bool hint
    required property string replacement
    required property string draft
    required property bool showsFormField
    required property bool dropTarget
    // The table's model, whose intents take the row's entry id.
    required property var rows
    // The groups offered by the context menu: maps with "id" and "name".
    required property var groupChoices

    objectName: "dictionary.row." + index
    implicitHeight: line.implicitHeight + 10

    Rectangle {
        anchors.fill: parent
        color: row.dropTarget ? Qt.rgba(SettingsStyle.accent.r, SettingsStyle.accent.g, SettingsStyle.accent.b, 0.12)
                              : "transparent"
    }

    Rectangle {
        visible: row.index > 0
        x: SettingsStyle.rowPaddingLeading
        width: row.width - SettingsStyle.rowPaddingLeading - SettingsStyle.rowPaddingTrailing
        height: 1
        color: SettingsStyle.divider
    }

    HoverHandler {
        onHoveredChanged: row.rows.setHovered(row.entryID, hovered)
    }

    DropArea {
        anchors.fill: parent
        keys: ["text/plain"]
        onEntered: row.rows.setDropTargeted(row.entryID, true)
        onExited: row.rows.setDropTargeted(row.entryID, false)
        onDropped: drop => {
            if (row.rows.drop(row.entryID, [drop.text]))
                drop.accept(Qt.MoveAction)
            else
                drop.accepted = false
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (row.groupChoices.length > 0 ? menuWithGroups : menuWithoutGroups).popup()
    }

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 5
        anchors.bottomMargin: 5
        spacing: 8

        ChipFlow {
            id: forms
            engine: row.rows
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter

            Repeater {
                model: row.chips

                FormChip {
                    required property var modelData
                    required property int index
                    objectName: row.objectName + ".chip." + index
                    chipData: modelData
                    hint: row.hint
                    onRemoveClicked: row.rows.removeForm(row.entryID, index)
                    onImplicitWidthChanged: forms.requestLayout()
                    Component.onCompleted: forms.requestLayout()
                }
            }

            TextField {
                id: formField
                objectName: row.objectName + ".newForm"
                visible: row.showsFormField
                implicitWidth: row.rows.draftWidth(metrics.advanceWidth)
                implicitHeight: 22
                padding: 0
                leftPadding: 4
                rightPadding: 4
                text: row.draft
                placeholderText: "+"
                font.pixelSize: SettingsStyle.bodySize
                color: SettingsStyle.primary
                placeholderTextColor: SettingsStyle.tertiary
                background: null
                Accessible.name: "Добавить форму: впиши и нажми Enter"
                ToolTip.visible: hovered && text === ""
                ToolTip.text: "Добавить форму: впиши и нажми Enter"
                ToolTip.delay: 600
                onTextEdited: row.rows.setDraft(row.entryID, text)
                onAccepted: row.rows.commitDraft(row.entryID)
                onVisibleChanged: forms.requestLayout()
                onImplicitWidthChanged: forms.requestLayout()

                TextMetrics {
                    id: metrics
                    font.pixelSize: 12
                    text: row.draft
                }
            }
        }

        SymbolImage {
            symbol: "arrow.right"
            color: SettingsStyle.secondary
            opacity: row.hint ? 0.35 : 1
            size: 11
            Layout.preferredWidth: 14
        }

        TextField {
            objectName: row.objectName + ".replacement"
            Layout.preferredWidth: 130
            text: row.replacement
            placeholderText: "без замены"
            font.pixelSize: SettingsStyle.bodySize
            color: SettingsStyle.primary
            placeholderTextColor: SettingsStyle.tertiary
            leftPadding: 0
            background: null
            Accessible.name: "Замена"
            onTextEdited: row.rows.setReplacement(row.entryID, text)
        }

        AbstractButton {
            objectName: row.objectName + ".delete"
            Layout.preferredWidth: 16
            implicitHeight: 16
            Accessible.role: Accessible.Button
            Accessible.name: "Удалить строку"
            Accessible.onPressAction: clicked()
            ToolTip.visible: hovered
            ToolTip.text: "Удалить строку"
            ToolTip.delay: 600
            onClicked: row.rows.deleteEntry(row.entryID)

            contentItem: SymbolImage {
                symbol: "trash"
                color: SettingsStyle.secondary
                size: 14
            }
        }
    }

    Menu {
        id: menuWithGroups
        objectName: row.objectName + ".menu"
        // The item that opens the groups' submenu.
        delegate: MenuEntry {
            objectName: subMenu?.objectName ?? ""
        }

        Menu {
            id: groupsMenu
            objectName: row.objectName + ".menu.groups"
            title: "Переместить в группу"

            MenuEntry {
                objectName: row.objectName + ".menu.ungrouped"
                text: "Без группы"
                onTriggered: row.rows.moveToGroup(row.entryID, "")
            }
            Instantiator {
                model: row.groupChoices

                MenuEntry {
                    required property var modelData
                    required property int index
                    objectName: row.objectName + ".menu.group." + index
                    text: modelData.name
                    // The move makes the groups' items anew, this one gone
                    // from the menu before the menu would close on it.
                    onTriggered: {
                        groupsMenu.dismiss()
                        row.rows.moveToGroup(row.entryID, modelData.id)
                    }
                }

                onObjectAdded: (index, object) => groupsMenu.insertItem(index + 1, object)
                onObjectRemoved: (index, object) => groupsMenu.removeItem(object)
            }
        }
        MenuEntry {
            objectName: row.objectName + ".menu.delete"
            text: "Удалить строку"
            onTriggered: row.rows.deleteEntry(row.entryID)
        }
    }

    Menu {
        id: menuWithoutGroups
        objectName: row.objectName + ".menuWithoutGroups"

        MenuEntry {
            objectName: row.objectName + ".menuWithoutGroups.delete"
            text: "Удалить строку"
            onTriggered: row.rows.deleteEntry(row.entryID)
        }
    }
}
