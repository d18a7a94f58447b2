import QtQuick
import TarvikSettingsUI

// Hotkey fields in rows, as the pages show them.
SettingsPage {
    id: page

    required property var mainField
    required property var pasteField

    SettingsCard {
        title: "Горячие клавиши"

        SettingRow {
            title: "Диктовка"
            subtitle: "Удерживай или нажми"

            HotkeyField {
                objectName: "test.main"
                hotkey: page.mainField
                accessibleName: "Горячая клавиша диктовки"
            }
        }
        SettingRow {
            title: "Вставить последнее"

            HotkeyField {
                objectName: "test.pasteLast"
                hotkey: page.pasteField
            }
        }
    }
}
