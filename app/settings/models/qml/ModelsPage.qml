import QtQuick
import QtQuick.Layouts
import TarvikSettingsUI

// The "Модели" page: a two-tab switch over the speech engines and the
// language-model providers. The engines' statuses are asked again each time
// the page comes on screen.
SettingsPage {
    id: page

    required property var viewModel

    Component.onCompleted: page.viewModel.pageShown()
    onVisibleChanged: if (visible) page.viewModel.pageShown()

    RowLayout {
        spacing: 0
        Layout.alignment: Qt.AlignHCenter

        TabChoice {
            objectName: "models.tab.speech"
            text: "Распознавание речи"
            symbol: "mic"
            selected: page.viewModel.tab === "speech"
            onClicked: page.viewModel.tab = "speech"
        }
        TabChoice {
            objectName: "models.tab.text"
            text: "Обработка текста"
            symbol: "sparkles"
            selected: page.viewModel.tab === "text"
            onClicked: page.viewModel.tab = "text"
        }
    }

    SpeechTab {
        viewModel: page.viewModel
        visible: page.viewModel.tab === "speech"
    }
    TextTab {
        viewModel: page.viewModel
        visible: page.viewModel.tab === "text"
    }
}
