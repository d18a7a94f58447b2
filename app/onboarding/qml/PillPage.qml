import QtQuick
import QtQuick.Layouts
import TarvikSettingsUI
import TarvikOnboardingUI

// Step 4: the look of the recording pill and where it appears.
OnboardingPage {
    id: page

    required property var viewModel

    title: "Плашка записи"
    subtitle: "Видна, пока ты диктуешь. Поменять можно в Настройках → Общие."

    ChoiceTiles {
        objectName: "onboarding.pillStyle"
        options: page.viewModel.pillStyleTitles.map((title, index) => ({ value: index, title: title }))
        currentValue: page.viewModel.pillStyle
        onActivated: value => page.viewModel.pillStyle = value
    }
    ChoiceTiles {
        objectName: "onboarding.anchor"
        options: page.viewModel.anchorTitles.map((title, index) => ({ value: index, title: title }))
        currentValue: page.viewModel.anchor
        onActivated: value => page.viewModel.anchor = value
    }
}
