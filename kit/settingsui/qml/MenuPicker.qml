pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// A compact pop-up picker. `options` is a list of { value, title }; `text` is
// the closed label (the title of the current value, which need not be among
// the options); choosing an item reports its value through `activated`.
// The items' objectNames are the picker's objectName + "." + their index.
AbstractButton {
    id: picker

    property var options: []
    property var currentValue
    signal activated(var value)

    padding: 0
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    Accessible.role: Accessible.ComboBox
    Accessible.name: text
    Accessible.onPressAction: clicked()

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

    Menu {
        id: menu
        y: picker.height

        Repeater {
            model: picker.options

            MenuEntry {
                required property var modelData
                required property int index
                objectName: picker.objectName + "." + index
                text: modelData.title
                checkable: true
                checked: modelData.value === picker.currentValue
                onTriggered: picker.activated(modelData.value)
            }
        }
    }
}
