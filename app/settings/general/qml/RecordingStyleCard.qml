import QtQuick
import QtQuick.Layouts
import TarvikSettingsUI

// How the dictation key works: one tile per recording style.
SettingsCard {
    id: card

    required property var viewModel

    objectName: "general.styleCard"
    title: "Как работает клавиша диктовки"

    ChoiceTiles {
        objectName: "general.recordingStyle"
        options: card.viewModel.recordingStyleOptions
        currentValue: card.viewModel.recordingStyle
        onActivated: value => card.viewModel.chooseRecordingStyle(value)
        preview: Component {
            Item {
                id: preview
                property var option

                ColumnLayout {
                    anchors.centerIn: parent
                    spacing: 8

                    SymbolImage {
                        Layout.alignment: Qt.AlignHCenter
                        symbol: preview.option ? preview.option.symbol : ""
                        color: SettingsStyle.accent
                        size: 20
                    }
                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        text: preview.option ? preview.option.description : ""
                        font.pointSize: 8
                        color: SettingsStyle.secondary
                        horizontalAlignment: Text.AlignHCenter
                    }
                }
            }
        }
    }
}
