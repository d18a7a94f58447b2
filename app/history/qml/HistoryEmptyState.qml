import QtQuick
import QtQuick.Layouts
import TarvikSettingsUI

// What the list area shows without records: a tile and one line.
Item {
    id: state

    property string text: ""

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 10

        IconTile {
            symbol: "waveform"
            tint: SettingsStyle.green
            size: 40
            Layout.alignment: Qt.AlignHCenter
        }
        Text {
            objectName: "history.emptyText"
            text: state.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            // Hidden while the list shows records: not read among them.
            Accessible.ignored: !visible
            color: SettingsStyle.secondary
            font.pixelSize: SettingsStyle.bodySize
            Layout.alignment: Qt.AlignHCenter
        }
    }
}
