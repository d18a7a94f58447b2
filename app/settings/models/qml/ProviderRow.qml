pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// A language-model provider's service row, as a Repeater delegate. Named
// "models.text.<provider id>"; ".addKey" opens it; opened, its key field
// "models.key.<provider id>", its models line ".models", ".refresh" and ".error".
ServiceRow {
    id: root

    required property var modelData
    readonly property string providerID: modelData.rowID.substring("text-".length)

    row: modelData
    objectName: "models.text." + providerID

    action: [
        PillButton {
            objectName: root.objectName + ".addKey"
            visible: root.row.showsAddKey
            text: "Добавить ключ"
            Accessible.name: "Добавить ключ: " + root.row.title
            onClicked: root.row.open()
        }
    ]

    details: [
        Repeater {
            model: root.row.keyField !== null ? [root.row.keyField] : []
            APIKeyField {
                required property var modelData
                Layout.fillWidth: true
                field: modelData
                name: "models.key." + root.providerID
            }
        },
        RowLayout {
            visible: root.row.hasModelList
            Layout.fillWidth: true
            spacing: 8
            Label {
                objectName: root.objectName + ".models"
                Layout.fillWidth: true
                text: root.row.modelsLine
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: SettingsStyle.controlSize
                color: SettingsStyle.secondary
            }
            BusyIndicator {
                visible: root.row.loading
                running: visible
                implicitWidth: 16
                implicitHeight: 16
            }
            AbstractButton {
                objectName: root.objectName + ".refresh"
                visible: !root.row.loading
                Accessible.role: Accessible.Button
                Accessible.name: "Обновить список"
                Accessible.onPressAction: clicked()
                contentItem: Label {
                    text: "Обновить список"
                    font.pixelSize: SettingsStyle.controlSize
                    color: SettingsStyle.accent
                }
                onClicked: root.row.refreshList()
            }
        },
        RowHint {
            objectName: root.objectName + ".error"
            visible: root.row.error !== ""
            text: root.row.error
            color: SettingsStyle.orange
        }
    ]

}
