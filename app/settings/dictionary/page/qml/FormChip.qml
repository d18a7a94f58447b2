import QtQuick
import QtQuick.Controls
import TarvikSettingsUI

// One form of a row: its text and a cross that removes it. Tinted for a hint
// row, grey otherwise, outlined orange when the form is also in another row.
// Dragging it carries the form to another row.
Rectangle {
    id: chip

    // "form", "duplicate", "tooltip", "payload".
    required property var chipData
    required property bool hint

    signal removeClicked

    implicitWidth: 7 + label.implicitWidth + 3 + 12 + 4
    implicitHeight: 22
    radius: 6
    color: hint ? Qt.rgba(SettingsStyle.accent.r, SettingsStyle.accent.g, SettingsStyle.accent.b, 0.14)
                : SettingsStyle.fieldFill
    border.width: chipData.duplicate ? 1 : 0
    border.color: SettingsStyle.orange

    ToolTip.visible: hover.hovered && !remove.hovered
    ToolTip.text: chipData.tooltip
    ToolTip.delay: 600

    Drag.active: dragger.active
    Drag.dragType: Drag.Automatic
    Drag.supportedActions: Qt.MoveAction
    Drag.mimeData: {
        "text/plain": chip.chipData.payload
    }

    HoverHandler {
        id: hover
    }
    DragHandler {
        id: dragger
        target: null
    }

    Text {
        id: label
        x: 7
        anchors.verticalCenter: parent.verticalCenter
        text: chip.chipData.form
        font.pixelSize: SettingsStyle.controlSize
        color: SettingsStyle.primary
        maximumLineCount: 1
    }

    AbstractButton {
        id: remove
        objectName: chip.objectName + ".remove"
        x: label.x + label.implicitWidth + 3
        anchors.verticalCenter: parent.verticalCenter
        width: 12
        height: 12
        Accessible.role: Accessible.Button
        Accessible.name: "Убрать эту форму"
        Accessible.description: chip.chipData.form
        Accessible.onPressAction: remove.clicked()
        ToolTip.visible: hovered
        ToolTip.text: "Убрать эту форму"
        ToolTip.delay: 600
        onClicked: chip.removeClicked()

        contentItem: SymbolImage {
            symbol: "xmark"
            color: SettingsStyle.secondary
            size: 8
        }
    }
}
