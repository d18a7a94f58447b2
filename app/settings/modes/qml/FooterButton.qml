import QtQuick
import QtQuick.Controls
import TarvikSettingsUI

// A plain text button of a card's footer.
AbstractButton {
    id: button

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 22
    Accessible.role: Accessible.Button
    Accessible.name: text
    contentItem: Text {
        text: button.text
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: SettingsStyle.controlSize
        color: SettingsStyle.secondary
        opacity: button.pressed ? 0.6 : 1.0
    }
}
