import QtQuick
import QtQuick.Controls
import TarvikSettingsUI

// A plain button that reads as a link: accent-coloured text at 12, no chrome.
AbstractButton {
    id: control

    padding: 0
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    opacity: !enabled ? 0.4 : (pressed ? 0.7 : 1.0)
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()

    contentItem: Text {
        text: control.text
        font.pixelSize: SettingsStyle.controlSize
        color: SettingsStyle.accent
    }
}
