import QtQuick
import QtQuick.Layouts
import TarvikSettingsUI

// One numbered stage of a mode card's timeline: the number badge with the
// connector running down to the next stage, the head line and what stands
// below it. `dimmed` fades only the badge; the card dims its own controls.
// The head line's parts flow onto a further line where the card is narrow,
// so that none of them stands past the card's edge.
RowLayout {
    id: stage

    property int number: 1
    property bool last: false
    property bool dimmed: false
    default property alias line: lineRow.data
    property alias below: belowColumn.data

    spacing: 10

    ColumnLayout {
        Layout.fillHeight: true
        Layout.alignment: Qt.AlignTop
        spacing: 0

        Item {
            implicitWidth: 20
            implicitHeight: 26
            opacity: stage.dimmed ? 0.35 : 1.0

            Rectangle {
                x: 0
                y: 3
                width: 20
                height: 20
                radius: 10
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(SettingsStyle.primary.r, SettingsStyle.primary.g, SettingsStyle.primary.b, 0.25)

                Text {
                    anchors.centerIn: parent
                    text: stage.number
                    font.pixelSize: SettingsStyle.captionSize
                    font.weight: Font.Medium
                    color: SettingsStyle.secondary
                }
            }
        }
        Rectangle {
            visible: !stage.last
            Layout.alignment: Qt.AlignHCenter
            Layout.fillHeight: true
            implicitWidth: 1
            color: Qt.rgba(SettingsStyle.primary.r, SettingsStyle.primary.g, SettingsStyle.primary.b, 0.12)
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        Layout.bottomMargin: stage.last ? 0 : 12
        spacing: 6

        Flow {
            id: lineRow
            Layout.minimumHeight: 26
            Layout.fillWidth: true
            spacing: 10
        }
        ColumnLayout {
            id: belowColumn
            Layout.fillWidth: true
            spacing: 6
        }
    }
}
