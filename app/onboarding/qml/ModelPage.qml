import QtQuick
import TarvikSettingsUI
import TarvikOnboardingUI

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
    }
}
