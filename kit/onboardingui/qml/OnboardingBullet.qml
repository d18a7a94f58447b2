import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// A tile and a sentence, as a row of a card.
RowLayout {
    id: bullet

    property string symbol: ""
    property string tint: "gray"
    property string text: ""

    Layout.fillWidth: true
    spacing: 12
    Layout.topMargin: SettingsStyle.rowPaddingTop
    Layout.bottomMargin: SettingsStyle.rowPaddingBottom
    Layout.leftMargin: SettingsStyle.rowPaddingLeading
    Layout.rightMargin: SettingsStyle.rowPaddingTrailing

    IconTile {
        symbol: bullet.symbol
        tint: SettingsStyle.tint(bullet.tint)
        size: 22
    }
    Label {
        Layout.fillWidth: true
        text: bullet.text
        wrapMode: Text.Wrap
        font.pixelSize: SettingsStyle.bodySize
        color: SettingsStyle.primary
    }
}
