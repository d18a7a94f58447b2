pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The settings sidebar: the application header, the search field, the
// visible sections in their blocks and the footer. A section's row is named
// "settings.sidebar.<id>"; the search field "settings.search".
Rectangle {
    id: sidebar

    required property var shell
    property Component footer: null

    color: SettingsStyle.sidebarBackground

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

        AppHeader {
            Layout.leftMargin: 4
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            subtitle: sidebar.shell.texts.version
        }
        SettingsField {
            objectName: "settings.search"
            Layout.fillWidth: true
            placeholderText: sidebar.shell.texts.searchPrompt
            text: sidebar.shell.query
            onTextEdited: sidebar.shell.query = text
        }
        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: blocks.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: blocks
                width: parent.width
                spacing: 12

                Repeater {
                    model: sidebar.shell.sidebar

                    ColumnLayout {
                        id: block
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 2

                        Repeater {
                            model: block.modelData

                            AbstractButton {
                                id: row
                                required property var modelData
                                readonly property bool selected: sidebar.shell.selection === modelData.id
                                objectName: "settings.sidebar." + modelData.id
                                Layout.fillWidth: true
                                implicitHeight: 32
                                text: modelData.title
                                Accessible.role: Accessible.PageTab
                                Accessible.name: modelData.title
                                Accessible.selectable: true
                                Accessible.selected: selected
                                onClicked: sidebar.shell.go(modelData.id)

                                contentItem: RowLayout {
                                    spacing: 9
                                    IconTile {
                                        symbol: row.modelData.symbol
                                        tint: SettingsStyle.tint(row.modelData.tint)
                                        size: 22
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        text: row.text
                                        elide: Text.ElideRight
                                        font.pixelSize: SettingsStyle.bodySize
                                        color: row.selected ? SettingsStyle.accentText : SettingsStyle.primary
                                    }
                                }
                                leftPadding: 6
                                rightPadding: 6
                                background: Rectangle {
                                    radius: 6
                                    color: row.selected ? SettingsStyle.accent
                                                        : (row.pressed ? SettingsStyle.fieldFill : "transparent")
                                    border.width: row.visualFocus ? 2 : 0
                                    border.color: SettingsStyle.accent
                                }
                            }
                        }
                    }
                }
            }
        }
        Loader {
            Layout.fillWidth: true
            visible: sidebar.footer !== null
            sourceComponent: sidebar.footer
        }
    }
}
