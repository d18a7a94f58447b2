import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// Every container and control of the kit on one page, bound to a test model.
SettingsPage {
    id: page

    required property var viewModel

    SettingsCard {
        objectName: "gallery.rowsCard"
        title: "Строки и переключатели"
        footer: "Подпись под карточкой бывает длинной: она переносится на следующие строки, а не обрезается, сколько бы предложений в ней ни было."

        ToggleRow {
            objectName: "gallery.toggle"
            title: "Запускать при входе в систему"
            subtitle: "Orvane появится в трее после входа"
            checked: page.viewModel.flag
            onToggled: on => page.viewModel.setFlag(on)
        }
        SettingRow {
            objectName: "gallery.pickerRow"
            title: "Язык распознавания"
            subtitle: "Серая подсказка"
            warning: "Оранжевое предупреждение"

            MenuPicker {
                objectName: "gallery.picker"
                text: page.viewModel.choiceTitle
                options: page.viewModel.choices
                currentValue: page.viewModel.choice
                onActivated: value => page.viewModel.setChoice(value)
            }
        }
        SettingRow {
            title: "Поле"

            SettingsField {
                objectName: "gallery.field"
                implicitWidth: 220
                placeholderText: "Адрес сервера"
                text: page.viewModel.text
                onTextEdited: page.viewModel.setText(text)
            }
        }
        SettingRow {
            title: "Кнопки"

            PillButton {
                objectName: "gallery.plain"
                text: "Обычная"
                onClicked: page.viewModel.press("plain")
            }
            PillButton {
                objectName: "gallery.prominent"
                text: "Главная"
                prominent: true
                onClicked: page.viewModel.press("prominent")
            }
            PillButton {
                objectName: "gallery.destructive"
                text: "Удалить"
                destructive: true
                onClicked: page.viewModel.press("destructive")
            }
            PillButton {
                objectName: "gallery.disabled"
                text: "Недоступна"
                enabled: false
                onClicked: page.viewModel.press("disabled")
            }
        }
    }

    SettingsCard {
        objectName: "gallery.loopCard"
        title: "Строки из цикла"

        accessory: [
            Chip {
                objectName: "gallery.chip"
                text: "Только новые"
                symbol: "checkmark"
                isOn: page.viewModel.chipOn
                onClicked: page.viewModel.setChipOn(!page.viewModel.chipOn)
            }
        ]

        TableHeader {
            columns: [{ "title": "Приложение" }, { "title": "Режим", "width": 140 }]
        }
        Repeater {
            model: ["Первая", "Вторая", "Третья"]

            SettingRow {
                required property string modelData
                title: modelData

                IconTile {
                    symbol: "mic.fill"
                    tint: SettingsStyle.tint("red")
                    size: 22
                }
            }
        }
    }

    SettingsCard {
        objectName: "gallery.singleCard"

        SettingRow {
            title: "Одна строка без заголовка карточки"

            OutlinedControl {
                MenuLabel {
                    text: "Меню в рамке"
                }
            }
        }
    }

    SettingsCard {
        title: "Плитки и редактор"

        ChoiceTiles {
            objectName: "gallery.tiles"
            options: page.viewModel.choices
            currentValue: page.viewModel.choice
            onActivated: value => page.viewModel.setChoice(value)
            preview: Component {
                Item {
                    property var option
                    IconTile {
                        anchors.centerIn: parent
                        symbol: "capsule.fill"
                        tint: SettingsStyle.tint("purple")
                        size: 40
                    }
                }
            }
        }
        GrowingTextEditor {
            objectName: "gallery.editor"
            Layout.fillWidth: true
            Layout.margins: 14
            placeholder: "Инструкция для модели"
            maxHeight: 90
            text: page.viewModel.text
            onEdited: text => page.viewModel.setText(text)
        }
    }

    AppHeader {
        subtitle: "Версия 1.2"
    }
}
