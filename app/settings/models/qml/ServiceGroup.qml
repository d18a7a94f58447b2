import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// A titled group of service rows: the caption in capitals, then the rows on
// the card fill with dividers between them.
ColumnLayout {
    id: group

    property string title: ""
    default property alias rows: body.content

    Layout.fillWidth: true
    spacing: 6

    Label {
        text: group.title.toUpperCase()
        Layout.leftMargin: 4
        Layout.rightMargin: 4
        font.pixelSize: 10
        font.weight: Font.Medium
        color: SettingsStyle.tertiary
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
}
