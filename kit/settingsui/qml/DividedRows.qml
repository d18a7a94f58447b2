pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts

// Rows one under the other, with a divider inset 14 on both sides before
// every shown row but the first. Rows made by a Repeater count one by one.
Item {
    id: rows

    default property alias content: column.data

    implicitHeight: column.implicitHeight

    // Whether a row is drawn (a Repeater itself takes no room).
    function shown(item: Item): bool {
        return item.visible && item.height > 0
    }

    // The shown row above a row; null for the first shown row (or a hidden one).
    function rowAbove(index: int): Item {
        const children = column.children
        if (index >= children.length || !shown(children[index]))
            return null
        for (let i = index - 1; i >= 0; --i)
            if (shown(children[i]))
                return children[i]
        return null
    }

    ColumnLayout {
        id: column
        width: rows.width
        spacing: 0
    }

    Repeater {
        model: column.children.length

        Rectangle {
            required property int index
            readonly property Item above: rows.rowAbove(index)
            visible: above !== null
            x: SettingsStyle.rowPaddingLeading
            // Midway between the rows, whatever margins they keep.
            y: above === null ? 0 : Math.round((above.y + above.height + column.children[index].y) / 2)
            width: rows.width - SettingsStyle.rowPaddingLeading - SettingsStyle.rowPaddingTrailing
            height: 1
            color: SettingsStyle.divider
        }
    }
}
