import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// A status: its symbol and text, green for "ok", orange for "warn", grey with
// a dashed circle for "off"; one line, 12 px.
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
        elide: Text.ElideRight
        maximumLineCount: 1
        Layout.maximumWidth: 260
        font.pixelSize: SettingsStyle.controlSize
        color: label.tint
    }
}
