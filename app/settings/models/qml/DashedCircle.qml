import QtQuick

// A small dashed circle: the symbol of something not yet usable.
Canvas {
    id: canvas

    property color color: "gray"

    implicitWidth: 12
    implicitHeight: 12
    onColorChanged: requestPaint()

    onPaint: {
        const context = getContext("2d")
        context.reset()
        context.strokeStyle = canvas.color
        context.lineWidth = 1.3
        const dashes = 8
        for (let i = 0; i < dashes; ++i) {
            const start = i * 2 * Math.PI / dashes
            context.beginPath()
            context.arc(width / 2, height / 2, width / 2 - 1, start, start + Math.PI / dashes)
            context.stroke()
        }
    }
}
