import QtQuick
import QtQuick.Layouts
import TarvikSettingsUI

// The further options of a mode: where the text comes from, playing media,
// and the pause detector for engines that hallucinate on silence.
ColumnLayout {
    id: more

    required property var card
    required property string prefix

    spacing: 4

    MoreRow {
        title: "Откуда текст"
        MenuPicker {
            objectName: more.prefix + ".input"
            options: more.card.inputOptions
            currentValue: more.card.inputIndex
            text: more.card.inputOptions[more.card.inputIndex].title
            Accessible.name: "Откуда текст: " + text
            onActivated: value => more.card.pickInput(value)
        }
    }
    MoreRow {
        title: "Музыка и видео во время записи"
        MenuPicker {
            objectName: more.prefix + ".playback"
            options: more.card.playbackOptions
            currentValue: more.card.playbackIndex
            text: more.card.playbackOptions[more.card.playbackIndex].title
            Accessible.name: "Музыка и видео во время записи: " + text
            onActivated: value => more.card.pickPlayback(value)
        }
    }
    MoreRow {
        visible: more.card.showVAD
        title: "Детектор пауз"
        MenuPicker {
            objectName: more.prefix + ".vad"
            options: more.card.vadOptions
            currentValue: more.card.vadIndex
            text: more.card.vadOptions[more.card.vadIndex].title
            Accessible.name: "Детектор пауз: " + text
            onActivated: value => more.card.pickVAD(value)
        }
    }
}
