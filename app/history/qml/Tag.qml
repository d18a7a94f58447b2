import QtQuick
import TarvikSettingsUI

// A small capsule with a word in a colour.
Rectangle {
    id: tag

    property string text: ""
    property color tint: SettingsStyle.orange

    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 4
    radius: height / 2
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.1)
    // Read by a screen reader while it is shown.
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    Accessible.ignored: !visible

    Text {
        id: label
        anchors.centerIn: parent
        text: tag.text
        color: tag.tint
        font.pixelSize: 10
    }
}
