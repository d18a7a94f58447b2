import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// One item of the group list: symbol, title and count on a rounded
// background that marks the selected filter. A group's item offers its
// deletion on a right click.
AbstractButton {
    id: item

    property string title: ""
    property string symbol: ""
    property int count: 0
    property bool selected: false
    property bool deletable: false

    signal removeRequested

    leftPadding: 8
    rightPadding: 8
    topPadding: 5
    bottomPadding: 5
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: String(count)
    Accessible.onPressAction: clicked()

    contentItem: RowLayout {
        spacing: 7

        SymbolImage {
            symbol: item.symbol
            color: SettingsStyle.secondary
            size: 14
        }
        Text {
            Layout.fillWidth: true
            Layout.rightMargin: 4
            text: item.title
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: SettingsStyle.controlSize
            color: SettingsStyle.primary
        }
        Text {
            text: String(item.count)
            font.pixelSize: SettingsStyle.captionSize
            color: SettingsStyle.tertiary
        }
    }

    background: Rectangle {
        radius: 6
        color: item.selected ? Qt.rgba(SettingsStyle.accent.r, SettingsStyle.accent.g, SettingsStyle.accent.b, 0.14)
                             : "transparent"
    }

    TapHandler {
        enabled: item.deletable
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }

    Menu {
        id: menu

        MenuEntry {
            objectName: item.objectName + ".remove"
            text: "Удалить группу (слова останутся)"
            onTriggered: item.removeRequested()
        }
    }
}
