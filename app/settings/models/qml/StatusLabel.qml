import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// A status: its symbol and text, green for "ok", orange for "warn", grey with
// a dashed circle for "off"; 12 px, a long reason wrapping onto a few lines
// rather than being cut.
RowLayout {
    id: label

    property string text: ""
    property string tone: "off"
    property string symbol: ""
    readonly property color tint: tone === "ok" ? SettingsStyle.green
                                                : (tone === "warn" ? SettingsStyle.orange : SettingsStyle.secondary)

    spacing: 4

    SymbolImage {
        visible: label.tone !== "off"
        symbol: label.symbol
        size: 12
        color: label.tint
    }
    DashedCircle {
        visible: label.tone === "off"
        color: label.tint
    }
    Label {
        text: label.text
        wrapMode: Text.WordWrap
        elide: Text.ElideRight
        maximumLineCount: 3
        Layout.maximumWidth: 260
        font.pixelSize: SettingsStyle.controlSize
        color: label.tint
    }
}
