import QtQuick
import QtQuick.Layouts
import TarvikSettingsUI

// The general page: hotkeys, the dictation key's behaviour, text insertion,
// per-application overrides, the recording pill and a few switches.
SettingsPage {
    id: page

    required property var viewModel

    // Shown only where the page has hotkey fields.
    Loader {
        id: hotkeys
        Layout.fillWidth: true
        visible: status === Loader.Ready
        Component.onCompleted: {
            if (page.viewModel.mainHotkey !== null)
                hotkeys.setSource("HotkeysCard.qml", { "viewModel": page.viewModel })
        }
    }
    RecordingStyleCard {
        viewModel: page.viewModel
    }
    InsertionCard {
        viewModel: page.viewModel
    }
    AppOverridesCard {
        overrides: page.viewModel.overrides
    }
    OverlayCard {
        viewModel: page.viewModel
    }

    SettingsCard {
        objectName: "general.otherCard"
        title: "Прочее"

        ToggleRow {
            objectName: "general.playSounds"
            title: "Звук начала и конца записи"
            checked: page.viewModel.playSounds
            onToggled: on => page.viewModel.setPlaySounds(on)
        }
        ToggleRow {
            objectName: "general.launchAtLogin"
            title: "Запускать при входе в систему"
            checked: page.viewModel.launchAtLogin
            onToggled: on => page.viewModel.setLaunchAtLogin(on)
        }
        SettingRow {
            objectName: "general.autostartSettings"
            title: "Автозапуск в настройках системы"
            subtitle: page.viewModel.autostartNote
            PillButton {
                objectName: "general.autostartSettings.button"
                text: "Открыть"
                Accessible.name: "Автозапуск в настройках системы: открыть"
                onClicked: page.viewModel.openAutostartSettings()
            }
        }
        ToggleRow {
            objectName: "general.allowURLControl"
            title: "Управление ссылками orvane://"
            // The system does not say who opened a link: no sender is shown.
            subtitle: "Ярлыки на рабочем столе и скрипты смогут начинать и останавливать запись. Ссылку может открыть и сайт в браузере, а откуда она пришла, Orvane не узнает."
            checked: page.viewModel.allowURLControl
            onToggled: on => page.viewModel.setAllowURLControl(on)
        }
        ToggleRow {
            objectName: "general.sendErrorReports"
            title: page.viewModel.reportsTitle
            subtitle: page.viewModel.reportsExplanation
            checked: page.viewModel.sendErrorReports
            onToggled: on => page.viewModel.setSendErrorReports(on)
        }
    }
}
