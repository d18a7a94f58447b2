pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// The about page: the application, its usage statistics, diagnostics,
// updates, and resetting every setting.
SettingsPage {
    id: page

    required property var viewModel

    RowLayout {
        objectName: "about.header"
        Layout.fillWidth: true
        Layout.leftMargin: 4
        Layout.rightMargin: 4
        spacing: 16

        Image {
            Layout.preferredWidth: 72
            Layout.preferredHeight: 72
            sourceSize.width: 72
            sourceSize.height: 72
            source: SettingsStyle.symbol("app.icon", SettingsStyle.primary)
        }
        ColumnLayout {
            spacing: 3
            Label {
                text: "Orvane"
                font.pixelSize: 22
                font.weight: Font.DemiBold
                color: SettingsStyle.primary
            }
            Label {
                text: "Голосовой ввод для Linux · локально и в облаке"
                font.pixelSize: 13
                color: SettingsStyle.secondary
            }
            Label {
                text: page.viewModel.versionText
                font.pixelSize: 12
                color: SettingsStyle.tertiary
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8

        Label {
            Layout.leftMargin: 4
            text: "Статистика"
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: SettingsStyle.primary
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            Repeater {
                model: page.viewModel.tiles

                StatTile {
                    required property var modelData
                    required property int index
                    objectName: "about.stat." + index
                    value: modelData.value
                    label: modelData.label
                    symbol: modelData.symbol
                    tintName: modelData.color
                }
            }
        }
    }

    SettingsCard {
        objectName: "about.diagnostics"
        title: "Диагностика"
        footer: "Журнал содержит только события и ошибки — без текста диктовок."

        SettingRow {
            title: "Журнал"
            PillButton {
                objectName: "about.openLog"
                text: "Открыть папку"
                Accessible.name: "Журнал: открыть папку"
                onClicked: page.viewModel.openLogFolder()
            }
        }
        SettingRow {
            title: "Данные: история, аудио, модели"
            PillButton {
                objectName: "about.openData"
                text: "Открыть папку"
                Accessible.name: "Данные: открыть папку"
                onClicked: page.viewModel.openDataFolder()
            }
        }
        SettingRow {
            title: "Первоначальная настройка"
            subtitle: "Разрешения, клавиша и модель — по шагам."
            PillButton {
                objectName: "about.restartOnboarding"
                text: "Пройти заново"
                onClicked: page.viewModel.restartOnboarding()
            }
        }
    }

    SettingsCard {
        objectName: "about.updates"
        title: "Обновления"

        // A build that does not update itself offers no update controls: it
        // says how a new version comes instead.
        ToggleRow {
            objectName: "about.automaticChecks"
            visible: page.viewModel.updatesItself
            title: page.viewModel.updatesTitle
            subtitle: page.viewModel.updatesHint
            checked: page.viewModel.automaticChecks
            onToggled: on => page.viewModel.setAutomaticChecks(on)
        }
        SettingRow {
            objectName: "about.version"
            title: page.viewModel.versionText
            subtitle: page.viewModel.updatesItself ? "" : page.viewModel.updatesHow
            PillButton {
                objectName: "about.checkForUpdates"
                visible: page.viewModel.updatesItself
                text: page.viewModel.checkTitle
                onClicked: page.viewModel.checkForUpdates()
            }
        }
        SettingRow {
            title: "Что нового"
            subtitle: "Все изменения по версиям"
            PillButton {
                objectName: "about.releaseNotes"
                text: "Открыть"
                Accessible.name: "Что нового: открыть"
                onClicked: page.viewModel.showReleaseNotes()
            }
        }
    }

    SettingsCard {
        objectName: "about.reset"
        title: "Сброс"
        footer: "Словарь и режимы вернутся к исходным. История и ключи останутся."

        SettingRow {
            title: "Сбросить все настройки"
            subtitle: page.viewModel.resetResult
            PillButton {
                objectName: "about.resetAsk"
                text: "Сбросить…"
                destructive: true
                onClicked: page.viewModel.askReset()
            }
        }
    }

    Dialog {
        id: confirm
        objectName: "about.resetDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(460, parent ? parent.width - 40 : 460)
        modal: true
        visible: page.viewModel.showResetConfirm
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: page.viewModel.dismissReset()

        header: Label {
            text: page.viewModel.resetConfirmTitle
            wrapMode: Text.Wrap
            padding: 16
            bottomPadding: 4
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: SettingsStyle.primary
        }
        contentItem: Label {
            text: page.viewModel.resetConfirmText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: SettingsStyle.secondary
        }
        footer: RowLayout {
            spacing: 8
            Item {
                Layout.fillWidth: true
            }
            PillButton {
                objectName: "about.resetCancel"
                text: "Отменить"
                onClicked: confirm.close()
            }
            PillButton {
                objectName: "about.resetConfirm"
                Layout.rightMargin: 16
                Layout.bottomMargin: 16
                text: "Сбросить"
                destructive: true
                onClicked: page.viewModel.confirmReset()
            }
        }
    }
}
