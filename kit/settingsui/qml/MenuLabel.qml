import QtQuick
import QtQuick.Layouts

// The closed look of a menu: its text and a small chevron, 26 high.
Item {
    id: label

    property string text: ""

    implicitWidth: line.implicitWidth + 16
    implicitHeight: SettingsStyle.controlHeight

    RowLayout {
        id: line
        anchors.centerIn: parent
        spacing: 5

        Text {
            text: label.text
            font.pixelSize: SettingsStyle.bodySize
            color: SettingsStyle.primary
        }
        SymbolImage {
            symbol: "chevron.down"
            size: 9
            color: SettingsStyle.secondary
        }
    }
}
