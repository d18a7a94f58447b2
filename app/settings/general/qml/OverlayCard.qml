import QtQuick
import TarvikSettingsUI
import OrvanePillPreviews

// Where and how the recording pill is shown, and the live text under it.
SettingsCard {
    id: card

    required property var viewModel

    objectName: "general.overlayCard"
    title: "Плашка записи"

    ChoiceTiles {
        objectName: "general.overlayAnchor"
        options: card.viewModel.overlayAnchorOptions
        currentValue: card.viewModel.overlayAnchor
        onActivated: value => card.viewModel.chooseOverlayAnchor(value)
        preview: Component {
            OverlayAnchorPreview {
                property var option
                anchor: option ? option.name : "caret"
            }
        }
    }
    ChoiceTiles {
        objectName: "general.overlayStyle"
        options: card.viewModel.overlayStyleOptions
        currentValue: card.viewModel.overlayStyle
        onActivated: value => card.viewModel.chooseOverlayStyle(value)
        preview: Component {
            PillStylePreview {
                property var option
                pillStyle: option ? option.name : "plain"
            }
        }
    }
    SettingRow {
        title: "Текст во время речи"
        subtitle: "Яркий текст — уже точный, каким будет в итоге (Whisper распознаёт по ходу диктовки); бледный — быстрый черновик последних слов. Одной строки хватит, чтобы видеть, что диктовка идёт."

        MenuPicker {
            objectName: "general.previewLines"
            text: card.viewModel.previewLinesTitle
            options: card.viewModel.previewLinesOptions
            currentValue: card.viewModel.previewLinesIndex
            Accessible.name: "Текст во время речи: " + text
            onActivated: value => card.viewModel.choosePreviewLines(value)
        }
    }
}
