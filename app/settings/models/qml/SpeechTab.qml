pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// The speech tab: the default and fallback engines, decoding while
// recording, the on-device and cloud engines, the advanced section.
ColumnLayout {
    id: tab

    required property var viewModel

    Layout.fillWidth: true
    spacing: 26

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8

        RowLayout {
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            spacing: 8
            Label {
                text: "По умолчанию"
                font.pixelSize: SettingsStyle.controlSize
                color: SettingsStyle.secondary
                ToolTip.visible: defaultHover.hovered
                ToolTip.text: "Для режимов, где своя модель не выбрана"
                HoverHandler {
                    id: defaultHover
                }
            }
            OutlinedControl {
                MenuPicker {
                    objectName: "models.defaultEngine"
                    text: tab.viewModel.defaultEngineTitle
                    Accessible.name: "По умолчанию: " + text
                    options: tab.viewModel.defaultEngineOptions
                    currentValue: tab.viewModel.defaultEngine
                    onActivated: value => tab.viewModel.chooseDefaultEngine(value)
                }
            }
        }
        RowLayout {
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            spacing: 8
            // In a narrow window the words wrap, so that the picker (whose
            // title may say the engine does not fit) stays on the page.
            Label {
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                text: "Если модель недоступна (нет сети, не скачана)"
                wrapMode: Text.WordWrap
                font.pixelSize: SettingsStyle.controlSize
                color: SettingsStyle.secondary
            }
            OutlinedControl {
                MenuPicker {
                    objectName: "models.fallbackEngine"
                    text: tab.viewModel.fallbackTitle
                    Accessible.name: "Если модель недоступна: " + text
                    options: tab.viewModel.fallbackOptions
                    currentValue: tab.viewModel.fallback
                    onActivated: value => tab.viewModel.chooseFallback(value)
                }
            }
            Item {
                Layout.fillWidth: true
            }
        }
        RowHint {
            objectName: "models.lastError"
            visible: tab.viewModel.lastError !== ""
            text: tab.viewModel.lastError
            color: SettingsStyle.orange
            Layout.leftMargin: 4
            Layout.rightMargin: 4
        }
    }

    SettingsCard {
        ToggleRow {
            objectName: "models.decodeWhileRecording"
            title: "Распознавать во время записи (бета)"
            subtitle: "Части записи распознаются, пока ты говоришь: после остановки — около секунды даже на длинной диктовке. Выключено — запись распознаётся целиком после остановки."
            checked: tab.viewModel.decodeWhileRecording
            onToggled: on => tab.viewModel.setDecodeWhileRecording(on)
        }
        ToggleRow {
            objectName: "models.decodeInCloud"
            visible: tab.viewModel.decodeWhileRecording
            title: "То же для облачных моделей"
            subtitle: "Несколько запросов вместо одного; звук уходит в облако по ходу записи, даже если её потом отменить."
            checked: tab.viewModel.decodeInCloud
            onToggled: on => tab.viewModel.setDecodeInCloud(on)
        }
    }

    ServiceGroup {
        title: "На этом компьютере"
        Repeater {
            model: tab.viewModel.localEngines
            SpeechEngineRow {}
        }
    }
    ServiceGroup {
        title: "Облако · твой ключ"
        Repeater {
            model: tab.viewModel.cloudEngines
            SpeechEngineRow {}
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8

        AbstractButton {
            objectName: "models.advanced"
            Layout.leftMargin: 4
            Accessible.role: Accessible.Button
            Accessible.name: "Дополнительно"
            Accessible.onPressAction: clicked()
            contentItem: RowLayout {
                spacing: 4
                SymbolImage {
                    symbol: tab.viewModel.advancedOpen ? "chevron.down" : "chevron.right"
                    size: 9
                    color: SettingsStyle.secondary
                }
                Label {
                    text: "Дополнительно"
                    font.pixelSize: SettingsStyle.controlSize
                    color: SettingsStyle.secondary
                }
            }
            onClicked: tab.viewModel.toggleAdvanced()
        }
        SettingsCard {
            visible: tab.viewModel.advancedOpen
            ToggleRow {
                objectName: "models.useVAD"
                title: "Детектор речи (паузы и шум)"
                subtitle: "Вырезает паузы и шум перед Whisper; без него не работает распознавание во время записи."
                checked: tab.viewModel.useVAD
                onToggled: on => tab.viewModel.setUseVAD(on)
            }
            ToggleRow {
                objectName: "models.hallucinationFilter"
                title: "Отбрасывать «галлюцинации»"
                subtitle: "Фразы, придуманные на тишине, и повторы."
                checked: tab.viewModel.hallucinationFilter
                onToggled: on => tab.viewModel.setHallucinationFilter(on)
            }
            SettingRow {
                title: "Выгружать неиспользуемые модели из памяти"
                MenuPicker {
                    objectName: "models.unload"
                    text: tab.viewModel.unloadTitle
                    options: tab.viewModel.unloadOptions
                    currentValue: tab.viewModel.unloadMinutes
                    onActivated: value => tab.viewModel.chooseUnload(value)
                }
            }
            SettingRow {
                title: "Ждать ответа облака"
                MenuPicker {
                    objectName: "models.cloudWait"
                    text: tab.viewModel.cloudWaitTitle
                    options: tab.viewModel.cloudWaitOptions
                    currentValue: tab.viewModel.cloudWait
                    onActivated: value => tab.viewModel.chooseCloudWait(value)
                }
            }
        }
    }
}
