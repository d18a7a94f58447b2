import QtQuick
import TarvikSettingsUI
import TarvikOnboardingUI

// Step 1: what Orvane does, and the switch for error reports.
OnboardingPage {
    id: page

    required property var viewModel

    title: "Говори — текст появится там, где курсор"
    subtitle: "Зажми горячую клавишу, скажи фразу, отпусти. Orvane распознает речь, при желании приведёт текст в порядок с помощью ИИ и вставит его в любое приложение."

    SettingsCard {
        OnboardingBullet {
            symbol: "lock.shield.fill"
            tint: "green"
            text: "По умолчанию всё работает на этом компьютере, без интернета."
        }
        OnboardingBullet {
            symbol: "arrow.uturn.backward"
            tint: "orange"
            text: "Ничего не теряется: если вставить не получилось, текст останется в плашке и в истории."
        }
        OnboardingBullet {
            symbol: "key.fill"
            tint: "blue"
            text: "Облачные модели — только по твоему ключу, ключи хранятся в связке ключей системы."
        }
    }
    SettingsCard {
        ToggleRow {
            objectName: "onboarding.reports"
            title: page.viewModel.reportsTitle
            subtitle: page.viewModel.reportsExplanation
            checked: page.viewModel.sendErrorReports
            onToggled: on => page.viewModel.sendErrorReports = on
        }
    }
}
