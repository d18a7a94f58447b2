import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// One service row: chevron, name, description, status and the action at the
// end of the header line; the details under it while the row is open. `row`
// is a ServiceRowModel; the header's objectName is the row's objectName +
// ".header", the details' + ".details".
ColumnLayout {
    id: root

    required property var row
    property alias action: actionHolder.data
    property alias details: detailsColumn.data

    Layout.fillWidth: true
    spacing: 8

    Item {
        Layout.fillWidth: true
        Layout.topMargin: 9
        Layout.bottomMargin: root.row.isOpen ? 0 : 9
        Layout.leftMargin: 14
        Layout.rightMargin: 14
        implicitHeight: Math.max(22, header.implicitHeight)

        MouseArea {
            objectName: root.objectName + ".header"
            anchors.fill: parent
            enabled: root.row.hasDetails
            Accessible.role: Accessible.Button
            Accessible.name: root.row.title
            onClicked: root.row.toggle()
            Accessible.onPressAction: if (enabled) root.row.toggle()
        }
        RowLayout {
            id: header

            // The room the status has: the line less the chevron, the title,
            // the description at its narrowest, the action and the spacing
            // between the five. Bound to the line's own width, never to
            // what the layout hands the status, so a status that wraps
            // makes the row as tall as its lines at once.
            readonly property real statusRoom: width - chevron.Layout.preferredWidth - title.implicitWidth
                                               - detail.Layout.minimumWidth - actionHolder.implicitWidth - 4 * spacing

            anchors.fill: parent
            spacing: 10

            SymbolImage {
                id: chevron
                Layout.preferredWidth: 10
                symbol: root.row.isOpen ? "chevron.down" : "chevron.right"
                size: 9
                opacity: root.row.hasDetails ? 1 : 0
                color: SettingsStyle.tertiary
            }
            Label {
                id: title
                text: root.row.title
                font.pixelSize: SettingsStyle.bodySize
                font.weight: Font.Medium
                color: SettingsStyle.primary
            }
            Label {
                id: detail
                Layout.fillWidth: true
                Layout.minimumWidth: 8
                text: root.row.detail
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: SettingsStyle.captionSize
                color: SettingsStyle.secondary
            }
            StatusLabel {
                objectName: root.objectName + ".status"
                text: root.row.statusText
                tone: root.row.statusTone
                symbol: root.row.statusSymbol
                maximumWidth: header.statusRoom
            }
            Row {
                id: actionHolder
                spacing: 6
            }
        }
    }
    ColumnLayout {
        id: detailsColumn
        objectName: root.objectName + ".details"
        visible: root.row.isOpen
        Layout.fillWidth: true
        Layout.leftMargin: 14 + 20
        Layout.rightMargin: 14
        Layout.bottomMargin: 9
        spacing: 8
    }
}
