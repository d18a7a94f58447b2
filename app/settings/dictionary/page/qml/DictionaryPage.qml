import QtQuick
import QtQuick.Layouts
import TarvikSettingsUI

// The dictionary section: the card with the group list and the table, import
// and export, the help text and the learning switch.
SettingsPage {
    id: page

    required property var viewModel

    SettingsCard {
        title: "Словарь"

        RowLayout {
            Layout.fillWidth: true
            spacing: 0

            DictionaryGroupList {
                viewModel: page.viewModel
                Layout.fillWidth: false
                Layout.preferredWidth: 152
                Layout.maximumWidth: 152
                Layout.alignment: Qt.AlignTop
            }
            Rectangle {
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                color: Qt.rgba(SettingsStyle.primary.r, SettingsStyle.primary.g, SettingsStyle.primary.b, 0.08)
            }
            DictionaryTable {
                viewModel: page.viewModel
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
            }
        }
    }

    RowHint {
        visible: page.viewModel.inputHint !== ""
        objectName: "dictionary.inputHint"
        text: page.viewModel.inputHint
        color: SettingsStyle.orange
        Layout.leftMargin: 4
        Layout.rightMargin: 4
        Layout.topMargin: -16
    }

    Row {
        spacing: 14

        DictionaryLinkButton {
            objectName: "dictionary.import"
            text: "Импорт…"
            enabled: !page.viewModel.importing
            onClicked: page.viewModel.importFile()
        }
        DictionaryLinkButton {
            objectName: "dictionary.export"
            text: "Экспорт…"
            onClicked: page.viewModel.exportFile()
        }
    }

    RowHint {
        visible: page.viewModel.hasMessage
        objectName: "dictionary.importExportMessage"
        text: page.viewModel.importExportMessage
        Layout.leftMargin: 4
        Layout.rightMargin: 4
        Layout.topMargin: -16
    }

    DictionaryHelp {
        viewModel: page.viewModel
        Layout.fillWidth: true
        Layout.leftMargin: 4
        Layout.rightMargin: 4
        Layout.topMargin: -14
    }

    SettingsCard {
        title: "Обучение"

        ToggleRow {
            objectName: "dictionary.learnFromCorrections"
            title: "Учиться на моих исправлениях"
            subtitle: "Исправил слово сразу после вставки (супабейс → Supabase) — Orvane предложит его запомнить. Текст поля читается только на этом компьютере."
            checked: page.viewModel.learnFromCorrections
            onToggled: on => page.viewModel.setLearnFromCorrections(on)
        }
    }
}
