import QtQuick
import TarvikSettingsUI

// The three hotkeys: dictation, pasting the last text again, and the text
// without the language model's edit.
SettingsCard {
    id: card

    required property var viewModel

    objectName: "general.hotkeysCard"
    title: "Горячие клавиши"

    SettingRow {
        title: "Диктовка"
        subtitle: "Esc во время записи — отмена, в приложение он не попадёт."

        HotkeyField {
            objectName: "general.mainHotkey"
            hotkey: card.viewModel.mainHotkey
            accessibleName: "Горячая клавиша диктовки"
        }
    }
    SettingRow {
        title: "Вставить последнее ещё раз"

        HotkeyField {
            objectName: "general.pasteLastHotkey"
            hotkey: card.viewModel.pasteLastHotkey
            accessibleName: "Вставить последнее ещё раз"
        }
    }
    SettingRow {
        title: "Вернуть текст без ИИ"

        HotkeyField {
            objectName: "general.revertHotkey"
            hotkey: card.viewModel.revertHotkey
            accessibleName: "Вернуть текст без ИИ"
        }
    }
}
