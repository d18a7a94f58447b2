pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// The text tab: the default language model and how long to wait for it,
// then the providers on this computer (probed each time the tab shows) and
// in the cloud.
ColumnLayout {
    id: tab

    required property var viewModel

    Layout.fillWidth: true
    spacing: 26

    // The local servers are probed each time the tab comes on screen, once
    // the change that showed it is over: a probe answered at once changes the
    // page model, and with it the binding that is showing this tab.
    Component.onCompleted: if (visible) Qt.callLater(tab.viewModel.textTabShown)
    onVisibleChanged: if (visible) Qt.callLater(tab.viewModel.textTabShown)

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
            AIModelMenu {
                objectName: "models.aiMenu"
                menu: tab.viewModel.aiMenu
            }
        }
        Label {
            Layout.leftMargin: 8
            text: "Ждать ответа"
            font.pixelSize: SettingsStyle.controlSize
            color: SettingsStyle.secondary
        }
        OutlinedControl {
            MenuPicker {
                objectName: "models.aiWait"
                text: tab.viewModel.aiWaitTitle
                options: tab.viewModel.aiWaitOptions
                currentValue: tab.viewModel.aiWait
                onActivated: value => tab.viewModel.chooseAIWait(value)
            }
        }
    }

    ServiceGroup {
        title: "На этом компьютере"
        Repeater {
            model: tab.viewModel.localProviders
            ProviderRow {}
        }
    }
    ServiceGroup {
        title: "Облако · твой ключ"
        Repeater {
            model: tab.viewModel.cloudProviders
            ProviderRow {}
        }
    }
}
