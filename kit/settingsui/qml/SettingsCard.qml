import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A card: an optional title line with an accessory at its end, the rows on a
// rounded fill with dividers between them, and an optional footer note.
ColumnLayout {
    id: card

    property string title: ""
    property string footer: ""
    // Items shown at the trailing end of the title line.
    property alias accessory: accessoryRow.data
    default property alias rows: body.content

    Layout.fillWidth: true
    spacing: 8

    RowLayout {
        visible: card.title !== "" || accessoryRow.children.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 4
        Layout.rightMargin: 4

        Label {
            visible: card.title !== ""
            text: card.title
            font.pixelSize: SettingsStyle.bodySize
            font.weight: Font.DemiBold
            color: SettingsStyle.primary
        }
        Item {
            Layout.fillWidth: true
        }
        Row {
            id: accessoryRow
            spacing: 6
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: body.implicitHeight
        radius: SettingsStyle.cardRadius
        color: SettingsStyle.cardFill

        DividedRows {
            id: body
            width: parent.width
        }
    }

    Label {
        visible: card.footer !== ""
        text: card.footer
        Layout.fillWidth: true
        Layout.leftMargin: 4
        Layout.rightMargin: 4
        wrapMode: Text.Wrap
        font.pixelSize: SettingsStyle.captionSize
        color: SettingsStyle.secondary
    }
}
