import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// A page of the guide: its heading and a wrapping subtitle above its content.
// The content scrolls when it is taller than the pane.
Flickable {
    id: page

    property string title: ""
    property string subtitle: ""
    default property alias content: body.data

    anchors.fill: parent
    contentWidth: width
    contentHeight: column.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {
        Accessible.name: "Прокрутка"
    }

    ColumnLayout {
        id: column
        width: page.width
        spacing: 16

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6

            Label {
                Layout.fillWidth: true
                text: page.title
                wrapMode: Text.Wrap
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: SettingsStyle.primary
            }
            Label {
                Layout.fillWidth: true
                text: page.subtitle
                wrapMode: Text.Wrap
                font.pixelSize: SettingsStyle.bodySize
                color: SettingsStyle.secondary
            }
        }
        ColumnLayout {
            id: body
            Layout.fillWidth: true
            spacing: 12
        }
    }
}
