import QtQuick

// Lays its visible children out left to right, wrapping to a new line when
// the next one does not fit; the arithmetic is the table model's `flow`.
// Children keep their implicit size. Call `requestLayout()` when a child's
// size or visibility changes.
Item {
    id: flow

    // The object whose flow(sizes, width) places the children.
    required property var engine
    property real laidOutHeight: 0

    implicitWidth: 18
    implicitHeight: laidOutHeight

    function requestLayout() {
        pending.restart()
    }

    function relayout() {
        const items = []
        for (let i = 0; i < flow.children.length; ++i) {
            const child = flow.children[i]
            if (child.visible && child.implicitWidth > 0)
                items.push(child)
        }
        const sizes = items.map(child => ({
                    "width": child.implicitWidth,
                    "height": child.implicitHeight
                }))
        const placed = flow.engine.flow(sizes, flow.width)
        for (let i = 0; i < items.length; ++i) {
            items[i].x = placed.points[i].x
            items[i].y = placed.points[i].y
            items[i].width = items[i].implicitWidth
            items[i].height = items[i].implicitHeight
        }
        flow.laidOutHeight = placed.height
    }

    // Many changes in one pass lay out once.
    Timer {
        id: pending
        interval: 0
        onTriggered: flow.relayout()
    }

    onWidthChanged: requestLayout()
    onChildrenChanged: requestLayout()
}
