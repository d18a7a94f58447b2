import QtQuick

// An application's icon, `size` square: the image `source` names (its theme
// icon) when there is one, else a tile of `symbol` in `tint`.
Item {
    id: icon

    property string source: ""
    property string symbol: "app.fill"
    property color tint: SettingsStyle.gray
    property real size: 20

    implicitWidth: size
    implicitHeight: size

    Image {
        anchors.fill: parent
        visible: icon.source !== ""
        source: icon.source
        sourceSize.width: icon.size
        sourceSize.height: icon.size
    }
    IconTile {
        visible: icon.source === ""
        symbol: icon.symbol
        tint: icon.tint
        size: icon.size
    }
}
