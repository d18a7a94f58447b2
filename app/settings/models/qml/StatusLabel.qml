import QtQuick
import QtQuick.Controls
import TarvikSettingsUI

// A status: its symbol and text, green for "ok", orange for "warn", grey with
// a dashed circle for "off"; 12 px. A long reason wraps onto as many lines as
// it needs within `maximumWidth` rather than being cut. The text's width is
// bound here, not handed out by a layout, so the status's height is known
// before the row around it is laid out.
Row {
    id: label

    property string text: ""
    property string tone: "off"
    property string symbol: ""
    // The widest the status may be, its symbol included.
    property real maximumWidth: 276
    readonly property color tint: tone === "ok" ? SettingsStyle.green
                                                : (tone === "warn" ? SettingsStyle.orange : SettingsStyle.secondary)

    spacing: 4

    SymbolImage {
        id: symbolImage
        anchors.verticalCenter: parent.verticalCenter
        visible: label.tone !== "off"
        symbol: label.symbol
        size: 12
        color: label.tint
    }
    DashedCircle {
        anchors.verticalCenter: parent.verticalCenter
        visible: label.tone === "off"
        color: label.tint
    }
    Label {
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, Math.min(implicitWidth, 260, label.maximumWidth - symbolImage.width - label.spacing))
        text: label.text
        wrapMode: Text.WordWrap
        font.pixelSize: SettingsStyle.controlSize
        color: label.tint
    }
}
