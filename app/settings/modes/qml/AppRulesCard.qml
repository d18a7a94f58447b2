pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// The rules that choose a mode by application or site: the switch, the
// table, adding a site or a running application, the mode of new rules.
SettingsCard {
    id: card

    required property var rules

    title: "Режим по приложению"
    footer: "Сайты определяются в Firefox и браузерах на Chromium. Ручной выбор режима (своя горячая клавиша) важнее правил."
    accessory: [
        AbstractButton {
            id: addApp
            objectName: "modes.rules.addApp"
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            implicitHeight: 22
            Accessible.role: Accessible.Button
            Accessible.name: "Добавить приложение"
            function openMenu() {
                appsMenu.apps = card.rules.runningApps()
                appsMenu.open()
            }
            onClicked: openMenu()
            Accessible.onPressAction: openMenu()
            contentItem: RowLayout {
                spacing: 4
                SymbolImage {
                    symbol: "plus"
                    size: 12
                    color: SettingsStyle.accent
                }
                Text {
                    text: "Добавить приложение"
                    font.pixelSize: SettingsStyle.controlSize
                    color: SettingsStyle.accent
                }
            }

            Menu {
                id: appsMenu
                property var apps: []
                y: addApp.height
                Repeater {
                    model: appsMenu.apps
                    MenuEntry {
                        required property var modelData
                        required property int index
                        objectName: "modes.rules.addApp." + index
                        text: modelData.name
                        onTriggered: card.rules.addApp(modelData.bundleId, modelData.name)
                    }
                }
            }
        }
    ]

    ToggleRow {
        objectName: "modes.rules.auto"
        title: "Автоматически выбирать режим по приложению или сайту"
        checked: card.rules.autoByApp
        onToggled: on => card.rules.setAutoByApp(on)
    }
    TableHeader {
        visible: card.rules.hasRules
        columns: [{ title: "Приложение или сайт" }, { title: "Режим", width: 170 }, { title: "", width: 20 }]
    }
    Repeater {
        model: card.rules.rules
        RuleRow {
            rules: card.rules
        }
    }
    Item {
        Layout.fillWidth: true
        implicitHeight: siteColumn.implicitHeight + SettingsStyle.rowPaddingTop + SettingsStyle.rowPaddingBottom

        ColumnLayout {
            id: siteColumn
            x: SettingsStyle.rowPaddingLeading
            y: SettingsStyle.rowPaddingTop
            width: parent.width - SettingsStyle.rowPaddingLeading - SettingsStyle.rowPaddingTrailing
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                SettingsField {
                    objectName: "modes.rules.site"
                    Layout.fillWidth: true
                    text: card.rules.newRuleHost
                    placeholderText: "Добавить сайт: mail.google.com"
                    Accessible.name: "Сайт"
                    onTextEdited: card.rules.setNewRuleHost(text)
                    onAccepted: card.rules.addSite()
                }
                PillButton {
                    objectName: "modes.rules.addSite"
                    text: "Добавить"
                    enabled: card.rules.canAddSite
                    onClicked: card.rules.addSite()
                }
            }
            RowHint {
                visible: card.rules.siteHint !== ""
                text: card.rules.siteHint
                color: SettingsStyle.orange
            }
        }
    }
    SettingRow {
        title: "Режим для новых правил"
        MenuPicker {
            objectName: "modes.rules.newRuleMode"
            options: card.rules.modeOptions
            currentValue: card.rules.newRuleModeIndex
            text: card.rules.newRuleModeIndex >= 0 ? card.rules.modeOptions[card.rules.newRuleModeIndex].title : "—"
            Accessible.name: "Режим для новых правил: " + text
            onActivated: value => card.rules.pickNewRuleMode(value)
        }
    }
}
