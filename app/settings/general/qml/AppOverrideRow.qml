import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// One per-application override: the application, its insertion method,
// Enter after the text, and removal.
RowLayout {
    id: row

    required property var overrides
    required property int index
    required property string appName
    required property string iconSource
    required property int method
    required property string methodTitle
    required property bool pressEnter

    Layout.fillWidth: true
    Layout.leftMargin: 14
    Layout.rightMargin: 14
    Layout.topMargin: 6
    Layout.bottomMargin: 6
    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        AppIcon {
            source: row.iconSource
        }
        Label {
            Layout.fillWidth: true
            text: row.appName
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 13
            color: SettingsStyle.primary
        }
    }
    Item {
        Layout.preferredWidth: 210
        implicitHeight: picker.implicitHeight

        MenuPicker {
            id: picker
            objectName: "general.overrides." + row.index + ".method"
            text: row.methodTitle
            options: row.overrides.methodOptions
            currentValue: row.method
            Accessible.name: row.appName + ": " + text
            onActivated: value => row.overrides.chooseMethod(row.index, value)
        }
    }
    Item {
        Layout.preferredWidth: 80
        implicitHeight: enter.implicitHeight

        CheckBox {
            id: enter
            objectName: "general.overrides." + row.index + ".enter"
            padding: 0
            checked: row.pressEnter
            Accessible.name: "Enter после: " + row.appName
            // A screen reader's Toggle or Press flips it as a click does.
            function flip(on) {
                row.overrides.setPressEnter(row.index, on)
                checked = Qt.binding(() => row.pressEnter)
            }
            onToggled: flip(checked)
            Accessible.onToggleAction: flip(!row.pressEnter)
            Accessible.onPressAction: flip(!row.pressEnter)
        }
    }
    AbstractButton {
        objectName: "general.overrides." + row.index + ".remove"
        Layout.preferredWidth: 20
        Layout.preferredHeight: 20
        Accessible.role: Accessible.Button
        Accessible.name: "Убрать"
        Accessible.onPressAction: clicked()
        ToolTip.visible: hovered
        ToolTip.text: "Убрать"
        onClicked: row.overrides.remove(row.index)

        contentItem: SymbolImage {
            symbol: "trash"
            color: SettingsStyle.secondary
            size: 14
        }
        background: Item {}
    }
}
