import QtQuick

// A symbol of the icon table, drawn in one colour at a square size.
Image {
    id: image

    property string symbol: ""
    property color color: SettingsStyle.primary
    property real size: 16

    width: size
    height: size
    sourceSize.width: size
    sourceSize.height: size
    fillMode: Image.PreserveAspectFit
    source: symbol === "" ? "" : SettingsStyle.symbol(symbol, color)
}
