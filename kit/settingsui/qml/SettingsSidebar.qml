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
    property Item footer: null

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

                            Rectangle {
                                id: row
                                required property var modelData
                                readonly property bool selected: sidebar.shell.selection === modelData.id
                                function choose() { sidebar.shell.go(modelData.id) }

                                objectName: "settings.sidebar." + modelData.id
                                Layout.fillWidth: true
                                implicitHeight: 32
                                radius: 6
                                color: selected ? SettingsStyle.accent : (tap.pressed ? SettingsStyle.fieldFill : "transparent")
                                border.width: activeFocus ? 2 : 0
                                border.color: SettingsStyle.accent
                                activeFocusOnTab: true
                                Accessible.role: Accessible.PageTab
                                Accessible.name: modelData.title
                                Accessible.selectable: true
                                Accessible.selected: selected
                                Accessible.onPressAction: choose()
                                Keys.onSpacePressed: choose()
                                Keys.onReturnPressed: choose()

                                TapHandler {
                                    id: tap
                                    onTapped: row.choose()
                                }
                                RowLayout {
                                    anchors.fill: parent
                                    anchors.leftMargin: 6
                                    anchors.rightMargin: 6
                                    spacing: 9
                                    IconTile {
                                        symbol: row.modelData.symbol
                                        tint: SettingsStyle.tint(row.modelData.tint)
                                        size: 22
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        text: row.modelData.title
                                        elide: Text.ElideRight
                                        font.pixelSize: SettingsStyle.bodySize
                                        color: row.selected ? SettingsStyle.accentText : SettingsStyle.primary
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
        Item {
            id: footerSlot
            Layout.fillWidth: true
            visible: sidebar.footer !== null && sidebar.footer.visible
            implicitHeight: sidebar.footer !== null ? sidebar.footer.implicitHeight : 0
            data: sidebar.footer !== null ? [sidebar.footer] : []
        }
        Binding {
            target: sidebar.footer
            property: "width"
            value: footerSlot.width
            when: sidebar.footer !== null
        }
    }
}
