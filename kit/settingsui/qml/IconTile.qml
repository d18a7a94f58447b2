import QtQuick

// A rounded square in a colour with a white symbol on it.
Rectangle {
    id: tile

    property string symbol: ""
    property color tint: SettingsStyle.gray
    property real size: 22

    implicitWidth: size
    implicitHeight: size
    radius: size * 0.27
    gradient: Gradient {
        GradientStop { position: 0.0; color: Qt.lighter(tile.tint, 1.15) }
        GradientStop { position: 1.0; color: tile.tint }
    }

    SymbolImage {
        anchors.centerIn: parent
        symbol: tile.symbol
        size: Math.round(tile.size * 0.6)
        color: "white"
    }
}
