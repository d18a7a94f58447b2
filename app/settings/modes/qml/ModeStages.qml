pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI
import OrvaneModelsPage

// The three stages of an open mode card: the source with its clean-up, the
// language model, the result.
ColumnLayout {
    id: stages

    required property var card
    required property string prefix

    spacing: 0

    Stage {
        number: 1
        Layout.fillWidth: true

        StageTitle {
            text: stages.card.selectionInput ? "Выделенный текст" : "Распознавание"
        }
        Text {
            visible: stages.card.selectionInput
            text: "выдели текст и нажми клавишу режима"
            height: 26
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: SettingsStyle.controlSize
            color: SettingsStyle.secondary
        }
        OutlinedControl {
            visible: !stages.card.selectionInput
            MenuPicker {
                objectName: stages.prefix + ".engine"
                options: stages.card.engineOptions
                currentValue: stages.card.engineIndex >= 0 ? stages.card.engineOptions[stages.card.engineIndex].value : ""
                text: stages.card.engineIndex >= 0 ? stages.card.engineOptions[stages.card.engineIndex].title : ""
                Accessible.name: "Движок: " + text
                onActivated: value => stages.card.pickEngine(value)
            }
        }
        // The model a cloud engine is asked for: recommended (★), listed by
        // the service, or the mode's own.
        Repeater {
            model: !stages.card.selectionInput && stages.card.modelPicker !== null ? [stages.card.modelPicker] : []
            ModelPicker {
                required property var modelData
                objectName: stages.prefix + ".cloudModel"
                Layout.alignment: Qt.AlignTop
                picker: modelData
            }
        }
        OutlinedControl {
            visible: !stages.card.selectionInput
            LanguageMenu {
                objectName: stages.prefix + ".language"
                items: stages.card.languageItems
                text: stages.card.languageLabel
                onPicked: code => stages.card.pickLanguage(code)
            }
        }

        below: [
            RowHint {
                visible: stages.card.notReadyHint !== ""
                text: stages.card.notReadyHint
                color: SettingsStyle.orange
            },
            RowHint {
                visible: stages.card.languageNote !== ""
                text: stages.card.languageNote
            },
            Row {
                spacing: 6
                Repeater {
                    model: stages.card.badges
                    Chip {
                        required property var modelData
                        required property int index
                        objectName: stages.prefix + ".badge" + index
                        text: modelData.title
                        symbol: modelData.symbol
                        isOn: modelData.on
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: modelData.tooltip
                        onClicked: stages.card.toggleBadge(index)
                    }
                }
            }
        ]
    }

    Stage {
        number: 2
        dimmed: !stages.card.aiOn
        Layout.fillWidth: true

        StageTitle {
            text: "Обработка ИИ"
            opacity: stages.card.aiOn ? 1.0 : 0.35
        }
        SettingSwitch {
            objectName: stages.prefix + ".ai"
            on: stages.card.aiOn
            Accessible.name: "Обработка ИИ"
            onFlipped: on => stages.card.setAIOn(on)
        }
        RowLayout {
            spacing: 10
            opacity: stages.card.aiOn ? 1.0 : 0.35
            enabled: stages.card.aiOn

            Repeater {
                model: stages.card.aiMenu !== null ? 1 : 0
                OutlinedControl {
                    AIModelMenu {
                        objectName: stages.prefix + ".model"
                        menu: stages.card.aiMenu
                    }
                }
            }
            OutlinedControl {
                AbstractButton {
                    objectName: stages.prefix + ".instruction"
                    implicitHeight: 26
                    leftPadding: 8
                    rightPadding: 8
                    implicitWidth: implicitContentWidth + leftPadding + rightPadding
                    Accessible.role: Accessible.Button
                    Accessible.name: "Инструкция: " + stages.card.instructionButtonText
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: "Инструкция и примеры для ИИ"
                    onClicked: stages.card.openPromptSheet()
                    Accessible.onPressAction: stages.card.openPromptSheet()
                    contentItem: RowLayout {
                        spacing: 5
                        SymbolImage {
                            symbol: "pencil"
                            size: 11
                            color: SettingsStyle.primary
                        }
                        Text {
                            text: stages.card.instructionButtonText
                            font.pixelSize: SettingsStyle.bodySize
                            color: SettingsStyle.primary
                        }
                    }
                }
            }
        }

        below: [
            RowHint {
                visible: stages.card.aiHint !== ""
                text: stages.card.aiHint
                color: SettingsStyle.orange
            },
            ColumnLayout {
                Layout.fillWidth: true
                Layout.maximumWidth: 480
                Repeater {
                    model: stages.card.keyField !== null ? [stages.card.keyField] : []
                    APIKeyField {
                        required property var modelData
                        Layout.fillWidth: true
                        field: modelData
                        name: stages.prefix + ".key"
                    }
                }
            }
        ]
    }

    Stage {
        number: 3
        last: true
        Layout.fillWidth: true

        StageTitle {
            text: "Результат"
        }
        OutlinedControl {
            MenuPicker {
                objectName: stages.prefix + ".output"
                options: stages.card.outputOptions
                currentValue: stages.card.outputIndex
                text: stages.card.outputIndex >= 0 ? stages.card.outputOptions[stages.card.outputIndex].title : ""
                Accessible.name: "Результат: " + text
                onActivated: value => stages.card.pickOutput(value)
            }
        }
    }
}
