import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// How text is inserted: the method, the clipboard's return and its delay,
// the space after, and how Chromium browsers show their page fields.
SettingsCard {
    id: card

    required property var viewModel

    objectName: "general.insertionCard"
    title: "Вставка текста"

    SettingRow {
        title: "Способ вставки"

        MenuPicker {
            objectName: "general.insertionMethod"
            text: card.viewModel.insertionMethodTitle
            options: card.viewModel.insertionMethodOptions
            currentValue: card.viewModel.insertionMethod
            Accessible.name: "Способ вставки: " + text
            onActivated: value => card.viewModel.chooseInsertionMethod(value)
        }
    }
    ToggleRow {
        objectName: "general.restoreClipboard"
        title: "Возвращать прежнее содержимое буфера обмена"
        checked: card.viewModel.restoreClipboard
        onToggled: on => card.viewModel.setRestoreClipboard(on)
    }
    SettingRow {
        objectName: "general.restoreDelayRow"
        visible: card.viewModel.restoreClipboard
        title: "Задержка возврата буфера"
        subtitle: "Если вместо продиктованного вставляется старый текст — увеличь."

        RowLayout {
            spacing: 10

            Slider {
                objectName: "general.restoreDelay"
                Layout.preferredWidth: 160
                from: 150
                to: 2000
                value: card.viewModel.restoreDelayMs
                Accessible.name: "Задержка возврата буфера"
                onMoved: {
                    card.viewModel.slideRestoreDelay(value)
                    value = Qt.binding(() => card.viewModel.restoreDelayMs)
                }
            }
            Text {
                Layout.preferredWidth: 56
                horizontalAlignment: Text.AlignRight
                text: card.viewModel.restoreDelayText
                font.pixelSize: 12
                color: SettingsStyle.secondary
            }
        }
    }
    ToggleRow {
        objectName: "general.addSpaceAfter"
        title: "Добавлять пробел после вставки"
        checked: card.viewModel.addSpaceAfter
        onToggled: on => card.viewModel.setAddSpaceAfter(on)
    }
    // Nothing to switch here: a browser shows its page to accessibility when
    // the session's accessibility was on at its start. The guide's
    // accessibility row turns it on; nothing else does.
    SettingRow {
        objectName: "general.enhancedChromium"
        title: "Точная позиция курсора в браузерах на Chromium"
        subtitle: "В Linux включать не нужно: браузер показывает поля страницы, когда в сеансе включён универсальный "
            + "доступ. Его включает кнопка «Разрешить» в строке «Универсальный доступ» первоначальной настройки "
            + "(О программе → Первоначальная настройка); открытый раньше браузер увидит это после перезапуска. "
            + "Если поле всё равно не находится, запусти браузер с ключом --force-renderer-accessibility."
    }
}
