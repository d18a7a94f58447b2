pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// Per-application insertion overrides: a table of the stored overrides (or a
// hint when there are none) and an add menu of the running applications.
SettingsCard {
    id: card

    required property var overrides

    objectName: "general.overridesCard"
    title: "Особые приложения"
    footer: "Свой способ вставки для отдельных приложений: терминалов, удалённых рабочих столов, мессенджеров."

    accessory: [
        AbstractButton {
            id: addButton
            objectName: "general.overrides.add"
            text: "Добавить"
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: text
            Accessible.onPressAction: clicked()
            padding: 0
            implicitWidth: implicitContentWidth
            implicitHeight: implicitContentHeight
            onClicked: {
                card.overrides.refreshRunningApps()
                addMenu.open()
            }

            contentItem: Row {
                spacing: 4
                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "plus"
                    color: SettingsStyle.accent
                    size: 12
                }
                Text {
                    text: addButton.text
                    font.pixelSize: 12
                    color: SettingsStyle.accent
                }
            }

            Menu {
                id: addMenu
                y: addButton.height

                Repeater {
                    model: card.overrides.runningAppNames

                    MenuEntry {
                        required property string modelData
                        required property int index
                        objectName: "general.overrides.add." + index
                        text: modelData
                        onTriggered: card.overrides.addRunningApp(index)
                    }
                }
            }
        }
    ]

    RowHint {
        objectName: "general.overrides.hint"
        visible: card.overrides.empty
        Layout.fillWidth: true
        Layout.margins: 14
        text: "Пока нет. Добавь приложение кнопкой справа сверху."
        color: SettingsStyle.secondary
    }
    TableHeader {
        visible: !card.overrides.empty
        columns: [{ "title": "Приложение" }, { "title": "Способ вставки", "width": 210 },
            { "title": "Enter после", "width": 80 }, { "title": "", "width": 20 }]
    }
    Repeater {
        model: card.overrides

        AppOverrideRow {
            overrides: card.overrides
        }
    }
}
