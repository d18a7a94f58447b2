import QtQuick
import QtQuick.Layouts
import TarvikSettingsUI
import TarvikOnboardingUI
import OrvanePillPreviews

// Step 4: the look of the recording pill and where it appears, with a still
// recording pill in the look now chosen.
OnboardingPage {
    id: page

    required property var viewModel

    title: "Плашка записи"
    subtitle: "Видна, пока ты диктуешь. Поменять можно в Настройках → Общие."

    ChoiceTiles {
        objectName: "onboarding.pillStyle"
        options: page.viewModel.pillStyleTitles.map(
            (title, index) => ({ value: index, title: title, name: page.viewModel.pillStyleNames[index] }))
        currentValue: page.viewModel.pillStyle
        onActivated: value => page.viewModel.pillStyle = value
        preview: Component {
            PillStylePreview {
                property var option
                pillStyle: option ? option.name : "plain"
            }
        }
    }
    PillDemo {
        objectName: "onboarding.pillDemo"
        Layout.fillWidth: true
        Layout.topMargin: -8
        Layout.bottomMargin: -8
        pillStyle: page.viewModel.pillStyleNames[page.viewModel.pillStyle]
    }
    ChoiceTiles {
        objectName: "onboarding.anchor"
        options: page.viewModel.anchorTitles.map(
            (title, index) => ({ value: index, title: title, name: page.viewModel.anchorNames[index] }))
        currentValue: page.viewModel.anchor
        onActivated: value => page.viewModel.anchor = value
        preview: Component {
            OverlayAnchorPreview {
                property var option
                anchor: option ? option.name : "caret"
            }
        }
    }
}
