pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import TarvikSettingsUI

// The recognition languages of a mode. `items` are {code, title, checked,
// header} ("Авто" has no code; a header item only names the section below
// it); a pick reports the item's code.
AbstractButton {
    id: picker

    property var items: []
    signal picked(string code)

    padding: 0
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    Accessible.role: Accessible.ComboBox
    Accessible.name: "Язык: " + text

    contentItem: MenuLabel {
        text: picker.text
    }
    background: Rectangle {
        radius: 6
        color: picker.pressed ? SettingsStyle.fieldFill : "transparent"
        border.width: picker.visualFocus ? 2 : 0
        border.color: SettingsStyle.accent
    }

    onClicked: menu.open()

    Accessible.onPressAction: menu.open()

    Menu {
        id: menu
        y: picker.height

        Repeater {
            model: picker.items

            MenuEntry {
                id: item
                required property var modelData
                required property int index
                objectName: picker.objectName + "." + index
                text: modelData.title
                enabled: !modelData.header
                checkable: !modelData.header
                checked: modelData.checked
                font.pixelSize: modelData.header ? SettingsStyle.captionSize : SettingsStyle.bodySize
                onTriggered: picker.picked(modelData.code)
            }
        }
    }
}
