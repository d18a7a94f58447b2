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

    objectName: "onboarding.page.permissions"
    title: "Нужны разрешения"
    // No system prompt asks for them here: the accessibility row's button
    // switches the session's accessibility on, the microphone row only reads
    // whether the sound server's input opens.
    subtitle: "Система их не спросит: Универсальный доступ включит кнопка «Разрешить», а микрофон подключи и выбери входом в настройках звука. Без микрофона и Универсального доступа диктовка работать не сможет."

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
