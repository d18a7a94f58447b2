import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI
import TarvikOnboardingUI

// Step 5: the hotkey, how it starts and stops a recording, the languages, and
// a field to try a dictation in.
OnboardingPage {
    id: page

    required property var viewModel

    title: "Горячая клавиша"
    subtitle: page.viewModel.hotkeySubtitle

    SettingsCard {
        footer: page.viewModel.hotkeyFooter

        SettingRow {
            title: "Диктовка"
            HotkeyField {
                objectName: "onboarding.mainHotkey"
                hotkey: page.viewModel.mainHotkey
                accessibleName: "Горячая клавиша диктовки"
            }
        }
        SettingRow {
            title: "Способ"
            MenuPicker {
                objectName: "onboarding.recordingStyle"
                text: page.viewModel.recordingStyleTitles[page.viewModel.recordingStyle]
                options: page.viewModel.recordingStyleTitles.map((title, index) => ({ value: index, title: title }))
                currentValue: page.viewModel.recordingStyle
                Accessible.name: "Способ: " + text
                onActivated: value => page.viewModel.recordingStyle = value
            }
        }
        SettingRow {
            title: "Язык"
            MenuPicker {
                objectName: "onboarding.language"
                text: page.viewModel.languageTitles[page.viewModel.language]
                options: page.viewModel.languageTitles.map((title, index) => ({ value: index, title: title }))
                currentValue: page.viewModel.language
                Accessible.name: "Язык: " + text
                onActivated: value => page.viewModel.language = value
            }
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 90
        radius: 10
        color: SettingsStyle.fieldFill

        ScrollView {
            id: testScroll
            anchors.fill: parent
            anchors.margins: 8
            ScrollBar.horizontal: ViewScrollBar {
                view: testScroll
                orientation: Qt.Horizontal
            }
            ScrollBar.vertical: ViewScrollBar {
                view: testScroll
            }

            TextArea {
                objectName: "onboarding.testField"
                text: page.viewModel.testText
                wrapMode: TextEdit.Wrap
                font.pixelSize: SettingsStyle.bodySize
                color: SettingsStyle.primary
                background: null
                padding: 0
                Accessible.name: "Поле для проверки диктовки"
                onTextChanged: if (text !== page.viewModel.testText) page.viewModel.testText = text
            }
        }
    }
}
