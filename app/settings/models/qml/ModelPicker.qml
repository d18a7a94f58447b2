import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// The model of a cloud engine: a menu of the recommended (★), listed and
// current models, a refresh of the service's list (a spinner while it runs)
// and its error in orange. `picker` is a ModelPickerModel.
ColumnLayout {
    id: root

    required property var picker

    spacing: 4

    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: 2

        MenuPicker {
            objectName: root.objectName + ".menu"
            text: root.picker.title
            Accessible.name: "Модель: " + text
            options: root.picker.options
            currentValue: root.picker.current
            onActivated: value => root.picker.choose(value)
        }
        IconButton {
            objectName: root.objectName + ".refresh"
            visible: root.picker.canRefresh && !root.picker.loading
            plain: true
            symbol: "arrow.clockwise"
            tooltip: "Получить актуальный список моделей у сервиса"
            onClicked: root.picker.refresh()
        }
        BusyIndicator {
            visible: root.picker.canRefresh && root.picker.loading
            running: visible
            implicitWidth: 22
            implicitHeight: 22
        }
    }
    Label {
        objectName: root.objectName + ".error"
        visible: root.picker.error !== ""
        text: root.picker.error
        Layout.alignment: Qt.AlignRight
        font.pixelSize: SettingsStyle.captionSize
        color: SettingsStyle.orange
    }
}
