pragma ComponentBehavior: Bound
import QtQuick

// The microphones in priority order; rows are dragged into a new order (the
// list's model keeps the drag and writes once on the drop).
Item {
    id: list

    required property var rows

    objectName: "audio.micList"
    implicitHeight: column.implicitHeight
    implicitWidth: 400

    Column {
        id: column
        width: list.width

        Repeater {
            model: list.rows

            MicRow {
                rows: list.rows
                area: list
                width: column.width
            }
        }
    }
    Component.onDestruction: list.rows.cancelDrag()
}
