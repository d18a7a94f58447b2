pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// A speech engine's service row, as a Repeater delegate over the page's rows.
// Named "models.speech.<engine id>"; its action ".download", ".trash",
// ".addKey", ".setupBar"; opened, its key field "models.key.<engine id>" and
// its picker "models.picker.<engine id>".
ServiceRow {
    id: root

    required property var modelData
    readonly property string engineID: modelData.rowID.substring("speech-".length)

    row: modelData
    objectName: "models.speech." + engineID

    action: [
        PillButton {
            objectName: root.objectName + ".download"
            visible: root.row.action === "download" || root.row.action === "downloadProminent"
            text: "Скачать"
            Accessible.name: "Скачать: " + root.row.title
            prominent: root.row.action === "downloadProminent"
            onClicked: root.row.download()
        },
        IconButton {
            objectName: root.objectName + ".trash"
            visible: root.row.action === "trash"
            plain: true
            symbol: "trash"
            tooltip: "Удалить модель с диска"
            Accessible.name: "Удалить модель с диска: " + root.row.title
            onClicked: root.row.remove()
        },
        PillButton {
            objectName: root.objectName + ".addKey"
            visible: root.row.action === "addKey"
            text: "Добавить ключ"
            Accessible.name: "Добавить ключ: " + root.row.title
            onClicked: root.row.open()
        },
        Repeater {
            model: root.row.action === "setupBar" ? [root.row.setupBar] : []
            ModelSetupBar {
                required property var modelData
                objectName: root.objectName + ".setupBar"
                bar: modelData
            }
        }
    ]

    details: [
        Repeater {
            model: root.row.cloud ? [root.row] : []
            ColumnLayout {
                id: cloudDetails
                required property var modelData
                Layout.fillWidth: true
                spacing: 8
                APIKeyField {
                    Layout.fillWidth: true
                    field: cloudDetails.modelData.keyField
                    name: "models.key." + root.engineID
                }
                RowLayout {
                    spacing: 8
                    Label {
                        text: "Модель"
                        font.pixelSize: SettingsStyle.controlSize
                        color: SettingsStyle.secondary
                    }
                    ModelPicker {
                        objectName: "models.picker." + root.engineID
                        picker: cloudDetails.modelData.picker
                    }
                }
                RowHint {
                    visible: cloudDetails.modelData.sharesKeyWithText
                    text: "Этот же ключ работает и в «Обработке текста»."
                }
            }
        }
    ]
}
