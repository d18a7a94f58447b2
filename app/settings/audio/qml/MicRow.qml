import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// One microphone of the priority list: handle, position, icon, name, status
// and, for a microphone that is not connected, a button that forgets it. The
// row follows the pointer while dragged; the others slide aside. A screen
// reader moves it with its "Выше" and "Ниже" buttons.
Item {
    id: row

    required property var rows
    // What the drag is measured in: the list, which does not move.
    required property Item area
    required property int index
    required property string position
    required property string icon
    required property string name
    required property bool connected
    required property string status
    required property string statusKind
    required property bool canForget
    required property bool dragged
    required property real offset
    required property bool divider

    objectName: "audio.mic." + index
    height: row.rows.rowHeight
    z: dragged ? 1 : 0
    Accessible.role: Accessible.ListItem
    Accessible.name: position + " " + name + (status === "" ? "" : " " + status)

    transform: Translate {
        y: row.offset
        Behavior on y {
            enabled: !row.dragged && row.rows.dragging
            NumberAnimation {
                duration: 150
                easing.type: Easing.OutQuad
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: row.dragged
        radius: 6
        color: SettingsStyle.pageBackground
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.18)
    }

    MouseArea {
        id: drag
        property real startY: 0
        property bool moving: false

        anchors.fill: parent
        preventStealing: true
        cursorShape: row.rows.dragging ? Qt.ClosedHandCursor : Qt.OpenHandCursor
        onPressed: mouse => {
            startY = mapToItem(row.area, mouse.x, mouse.y).y
            moving = false
        }
        onPositionChanged: mouse => {
            const distance = mapToItem(row.area, mouse.x, mouse.y).y - startY
            if (!moving && Math.abs(distance) < row.rows.dragThreshold)
                return
            moving = true
            row.rows.dragMoved(row.index, distance)
        }
        onReleased: {
            if (moving)
                row.rows.dragEnded()
            moving = false
        }
        onCanceled: {
            if (moving)
                row.rows.dragEnded()
            moving = false
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: 6

        SymbolImage {
            Layout.preferredWidth: 14
            symbol: "line.3.horizontal"
            color: SettingsStyle.tertiary
            size: 11
        }
        Text {
            Layout.preferredWidth: 20
            horizontalAlignment: Text.AlignRight
            text: row.position
            font.pixelSize: 13
            color: SettingsStyle.secondary
        }
        Item {
            Layout.preferredWidth: 16
            implicitHeight: 14
            SymbolImage {
                anchors.centerIn: parent
                symbol: row.icon
                color: row.connected ? SettingsStyle.primary : SettingsStyle.secondary
                size: 14
            }
        }
        Text {
            text: row.name
            elide: Text.ElideRight
            Layout.maximumWidth: 300
            font.pixelSize: 13
            color: row.connected ? SettingsStyle.primary : SettingsStyle.secondary
        }
        Text {
            visible: row.status !== ""
            text: row.status
            font.pixelSize: 11
            color: row.statusKind === "chosen" ? SettingsStyle.green
                 : row.statusKind === "bluetooth" ? SettingsStyle.orange
                 : SettingsStyle.secondary
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 4
        }
        AbstractButton {
            objectName: "audio.mic." + row.index + ".forget"
            visible: row.canForget
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            Accessible.role: Accessible.Button
            Accessible.name: "Забыть этот микрофон"
            Accessible.onPressAction: clicked()
            ToolTip.visible: hovered
            ToolTip.text: "Забыть этот микрофон"
            onClicked: row.rows.forget(row.index)
            contentItem: SymbolImage {
                symbol: "trash"
                color: SettingsStyle.secondary
                size: 11
            }
            background: Item {}
        }
        // The screen reader's moves; not drawn.
        AbstractButton {
            objectName: "audio.mic." + row.index + ".up"
            Layout.preferredWidth: 1
            Layout.preferredHeight: 1
            opacity: 0
            Accessible.role: Accessible.Button
            Accessible.name: "Выше"
            Accessible.onPressAction: clicked()
            onClicked: row.rows.moveUp(row.index)
        }
        AbstractButton {
            objectName: "audio.mic." + row.index + ".down"
            Layout.preferredWidth: 1
            Layout.preferredHeight: 1
            opacity: 0
            Accessible.role: Accessible.Button
            Accessible.name: "Ниже"
            Accessible.onPressAction: clicked()
            onClicked: row.rows.moveDown(row.index)
        }
    }

    Rectangle {
        visible: row.divider
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: SettingsStyle.divider
    }
}
