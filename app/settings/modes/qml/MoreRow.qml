import QtQuick
import QtQuick.Layouts
import TarvikSettingsUI

// One titled row of a card's further options: the title, then the control.
RowLayout {
    id: row

    property string title: ""
    default property alias control: holder.data

    spacing: 8

    Text {
        text: row.title
        font.pixelSize: SettingsStyle.controlSize
        color: SettingsStyle.secondary
    }
    Row {
        id: holder
    }
}
