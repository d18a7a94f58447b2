pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import TarvikSettingsUI
import TarvikOnboardingUI

// Step 2: the microphone and the accessibility bus (and the built-in engine's
// permission where it applies), each with a way to grant it.
OnboardingPage {
    id: page

    required property var viewModel

    title: "Нужны разрешения"
    subtitle: "Система спросит их один раз. Без микрофона и Универсального доступа диктовка работать не сможет."

    SettingsCard {
        footer: "После выдачи «Универсального доступа» иногда нужно перезапустить Orvane. Если система показывает, что доступ включён, но он не работает — выйди из сеанса и войди снова."

        Repeater {
            model: page.viewModel.permissionRows

            PermissionRow {
                required property var modelData
                objectName: "onboarding.permission." + modelData.id
                permission: modelData
                onRequested: id => page.viewModel.requestPermission(id)
            }
        }
    }
    PillButton {
        objectName: "onboarding.recheck"
        text: "Проверить ещё раз"
        onClicked: page.viewModel.refreshPermissions()
    }
}
