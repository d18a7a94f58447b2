import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// How the two kinds of entries work, how many hints the models get now, and
// a warning when some models no longer get them all.
ColumnLayout {
    id: help

    required property var viewModel

    spacing: 8

    Label {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.pixelSize: SettingsStyle.captionSize
        color: SettingsStyle.secondary
        text: "Синие слова — подсказки написания: модель учится писать их именно так, каждая форма — отдельная подсказка. Серые — что ты говоришь: любая из форм заменяется на текст справа. Новая форма — наведи мышку на строку, нажми «+», впиши, Enter или запятая. Бейдж можно перетащить в другую строку — он станет её формой. Правый щелчок по строке — перенести в группу."
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 3

        Label {
            objectName: "dictionary.hintCount"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            font.pixelSize: SettingsStyle.captionSize
            font.weight: Font.Medium
            color: help.viewModel.hintsOverLimit ? SettingsStyle.orange : SettingsStyle.primary
            text: help.viewModel.hintCountLine
        }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            font.pixelSize: SettingsStyle.captionSize
            color: SettingsStyle.secondary
            text: "Модели принимают ограниченное число подсказок, лишние молча отбрасываются: Deepgram — первые 50, OpenAI gpt-transcribe — первые 100, Whisper на этом компьютере и Groq — около 400 символов, остальные модели OpenAI — 800 символов. Parakeet, ElevenLabs и встроенный движок Linux подсказок не принимают. Первыми уходят главные (первые) слова строк, остальные формы — если осталось место. Исправление написания после распознавания работает по всем словам без ограничений."
        }
        Label {
            objectName: "dictionary.hintWarning"
            visible: help.viewModel.hintsOverLimit
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            font.pixelSize: SettingsStyle.captionSize
            color: SettingsStyle.orange
            text: "Часть подсказок уже не доходит до некоторых моделей. Убери редкие слова или лишние формы."
        }
    }
}
