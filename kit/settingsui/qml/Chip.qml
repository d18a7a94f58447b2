import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A toggle chip. It changes nothing itself: the owner flips its state on
// `clicked` and `isOn` follows.
AbstractButton {
    id: chip

    property string symbol: ""
    property bool isOn: false
    readonly property color tone: isOn ? SettingsStyle.accent : SettingsStyle.secondary

    leftPadding: 9
    rightPadding: 9
    topPadding: 0
    bottomPadding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 22
    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: isOn

    contentItem: RowLayout {
        spacing: 4

        SymbolImage {
            visible: chip.symbol !== ""
            symbol: chip.symbol
            size: 10
            color: chip.tone
        }
        Text {
            text: chip.text
            font.pixelSize: SettingsStyle.controlSize
            color: chip.tone
        }
    }
    background: Rectangle {
        radius: height / 2
        color: chip.isOn ? Qt.rgba(SettingsStyle.accent.r, SettingsStyle.accent.g, SettingsStyle.accent.b, 0.12)
                         : "transparent"
        border.width: chip.visualFocus ? 2 : 1
        border.color: chip.isOn ? Qt.rgba(SettingsStyle.accent.r, SettingsStyle.accent.g, SettingsStyle.accent.b, 0.5)
                                : Qt.rgba(SettingsStyle.primary.r, SettingsStyle.primary.g, SettingsStyle.primary.b, 0.12)
    }
}
