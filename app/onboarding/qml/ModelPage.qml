pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import TarvikSettingsUI
import TarvikOnboardingUI
import OrvaneModelsPage

// Step 3: the on-device speech models, each with its download and activation.
OnboardingPage {
    id: page

    required property var viewModel

    title: "Модель распознавания"
    subtitle: page.viewModel.modelSubtitle
    Component.onCompleted: page.viewModel.modelPageShown()

    SettingsCard {
        title: "На этом компьютере"
        footer: "Облачные модели (OpenAI, Groq, Deepgram, ElevenLabs) подключаются в Настройках по твоему ключу."

        Repeater {
            model: page.viewModel.modelRows

            LocalModelRow {
                required property var modelData
                required property int index
                objectName: "onboarding.model." + index
                row: modelData
                Layout.fillWidth: true
                Layout.topMargin: SettingsStyle.rowPaddingTop
                Layout.bottomMargin: SettingsStyle.rowPaddingBottom
                Layout.leftMargin: SettingsStyle.rowPaddingLeading
                Layout.rightMargin: SettingsStyle.rowPaddingTrailing
            }
        }
    }
}
