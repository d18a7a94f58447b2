import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// One statistic: an icon tile, the figure and what it counts.
Rectangle {
    id: tile

    property string value: ""
    property string label: ""
    property string symbol: ""
    property string tintName: "gray"

    Layout.fillWidth: true
    Layout.preferredWidth: 1
    implicitHeight: column.implicitHeight + 24
    radius: 10
    color: SettingsStyle.cardFill
    Accessible.role: Accessible.StaticText
    Accessible.name: value + " " + label

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        IconTile {
            symbol: tile.symbol
            tint: SettingsStyle.tint(tile.tintName)
            size: 22
        }
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true

            Label {
                Layout.fillWidth: true
                text: tile.value
                font.pixelSize: 18
                font.weight: Font.DemiBold
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 12
                maximumLineCount: 1
                color: SettingsStyle.primary
            }
            Label {
                objectName: tile.objectName + ".label"
                Layout.fillWidth: true
                text: tile.label
                // One line: a narrow tile draws it smaller rather than cut.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 8
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 11
                color: SettingsStyle.secondary
            }
        }
    }
}
