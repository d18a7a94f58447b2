pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A row of selectable tiles, one per option ({ value, title }), each with a
// preview and a title; the tile of `currentValue` is marked. `preview` is a
// component with a `property var option` (set to the tile's option).
// Choosing a tile reports its value through `activated`; the tiles'
// objectNames are the row's objectName + "." + their index.
Item {
    id: tiles

    property var options: []
    property var currentValue
    property Component preview
    signal activated(var value)

    Layout.fillWidth: true
    implicitWidth: 400
    implicitHeight: row.implicitHeight + 28

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 14
        spacing: 12

        Repeater {
            model: tiles.options

            // A radio button, so that a screen reader hears a radio button and
            // whether it is the chosen one.
            RadioButton {
                id: tile
                required property var modelData
                required property int index
                readonly property bool selected: modelData.value === tiles.currentValue

                // The checked state follows the owner's choice, never the click.
                function choose() {
                    checked = Qt.binding(() => tile.selected)
                    tiles.activated(modelData.value)
                }

                objectName: tiles.objectName + "." + index
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                text: modelData.title
                autoExclusive: false
                checked: selected
                Accessible.name: modelData.title
                Accessible.onPressAction: choose()
                Accessible.onToggleAction: choose()
                onClicked: choose()

                padding: 0
                spacing: 0
                implicitWidth: 100
                implicitHeight: tileColumn.implicitHeight
                indicator: null
                contentItem: Item {}

                ColumnLayout {
                    id: tileColumn
                    anchors.fill: parent
                    spacing: 8

                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 88
                        radius: 8
                        color: Qt.rgba(SettingsStyle.primary.r, SettingsStyle.primary.g, SettingsStyle.primary.b, 0.05)
                        border.width: tile.selected ? 2 : 1
                        border.color: tile.selected ? SettingsStyle.accent
                                                    : Qt.rgba(SettingsStyle.primary.r, SettingsStyle.primary.g, SettingsStyle.primary.b, 0.08)

                        Loader {
                            id: previewLoader
                            anchors.fill: parent
                            anchors.margins: 2
                            sourceComponent: tiles.preview
                        }
                        Binding {
                            target: previewLoader.item
                            property: "option"
                            value: tile.modelData
                            when: previewLoader.status === Loader.Ready
                        }
                    }
                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: title.implicitWidth + 20
                        implicitHeight: title.implicitHeight + 6
                        radius: height / 2
                        color: tile.selected ? Qt.rgba(SettingsStyle.primary.r, SettingsStyle.primary.g, SettingsStyle.primary.b, 0.09)
                                             : "transparent"
                        Text {
                            id: title
                            anchors.centerIn: parent
                            text: tile.text
                            font.pixelSize: SettingsStyle.controlSize
                            font.weight: tile.selected ? Font.DemiBold : Font.Normal
                            color: SettingsStyle.primary
                        }
                    }
                }
                background: Rectangle {
                    color: "transparent"
                    radius: 8
                    border.width: tile.visualFocus ? 2 : 0
                    border.color: SettingsStyle.accent
                }
            }
        }
    }
}
