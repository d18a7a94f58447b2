import QtQuick
import QtQuick.Layouts
import TarvikSettingsUI

// The audio page: the microphones in order of priority, the sensitivity
// during and outside recordings, and what a recording does to silence and to
// music or video.
SettingsPage {
    id: page

    required property var viewModel

    SettingsCard {
        objectName: "audio.micCard"
        title: "Микрофоны по приоритету"
        footer: "Берётся первый подключённый микрофон сверху, порядок — перетаскиванием. «Системный по умолчанию» — тот, что выбран в настройках системы. Если сменить наушники во время записи — запись продолжится с нового устройства."

        MicPriorityList {
            rows: page.viewModel.micList
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.topMargin: 4
            Layout.bottomMargin: 4
        }
        RowLayout {
            objectName: "audio.bluetoothWarning"
            visible: page.viewModel.showBluetoothWarning
            Layout.fillWidth: true
            Layout.leftMargin: SettingsStyle.rowPaddingLeading
            Layout.rightMargin: SettingsStyle.rowPaddingTrailing
            Layout.topMargin: SettingsStyle.rowPaddingTop
            Layout.bottomMargin: SettingsStyle.rowPaddingBottom
            spacing: 6

            SymbolImage {
                Layout.alignment: Qt.AlignTop
                symbol: "exclamationmark.triangle.fill"
                color: SettingsStyle.orange
                size: 12
            }
            RowHint {
                Layout.fillWidth: true
                text: "Bluetooth-микрофон переключает наушники в режим гарнитуры: качество звука и распознавания падает. Для диктовки лучше встроенный микрофон."
                color: SettingsStyle.orange
            }
        }
    }

    SettingsCard {
        objectName: "audio.sensitivityCard"
        title: "Чувствительность"
        footer: page.viewModel.showSensitivityFooter
            ? "Для созвонов чувствительность остаётся твоей обычной. На время диктовки Orvane поднимает её и сразу возвращает обратно."
            : ""

        SettingRow {
            visible: page.viewModel.showNormalVolume
            title: "Обычная (для созвонов)"

            PercentSlider {
                objectName: "audio.normalVolume"
                accessibleName: "Обычная (для созвонов)"
                value: page.viewModel.normalVolume
                text: page.viewModel.normalVolumeText
                onMoved: position => page.viewModel.slideNormalVolume(position)
            }
        }
        ToggleRow {
            objectName: "audio.boostMic"
            title: "Повышать чувствительность на время записи"
            subtitle: page.viewModel.boostSubtitle
            checked: page.viewModel.boostMic
            onToggled: on => page.viewModel.setBoostMic(on)
        }
        SettingRow {
            objectName: "audio.boostTargetRow"
            visible: page.viewModel.boostMic
            title: "Уровень во время записи"

            PercentSlider {
                objectName: "audio.boostTarget"
                accessibleName: "Уровень во время записи"
                from: 0.5
                value: page.viewModel.boostTarget
                text: page.viewModel.boostTargetText
                onMoved: position => page.viewModel.slideBoostTarget(position)
            }
        }
    }

    SettingsCard {
        objectName: "audio.processingCard"
        title: "Обработка"

        ToggleRow {
            objectName: "audio.trimSilence"
            title: "Обрезать тишину в начале и в конце"
            checked: page.viewModel.trimSilence
            onToggled: on => page.viewModel.setTrimSilence(on)
        }
        SettingRow {
            title: "Режим без рук: остановить после тишины"
            subtitle: "Удобно со способом «Старт / стоп»: нажал, сказал, замолчал — текст вставился сам."

            MenuPicker {
                objectName: "audio.handsFree"
                text: page.viewModel.handsFreeTitle
                options: page.viewModel.handsFreeOptions
                currentValue: page.viewModel.handsFreeIndex
                Accessible.name: "Режим без рук: " + text
                onActivated: value => page.viewModel.chooseHandsFree(value)
            }
        }
        SettingRow {
            title: "Музыка и видео во время записи"
            subtitle: "«Ставить на паузу» — для Rhythmbox, Spotify, YouTube в браузере и других плееров, которыми управляет рабочий стол. Продолжится, только если остановил Orvane. Свой вариант можно задать в режиме диктовки."

            MenuPicker {
                objectName: "audio.playback"
                text: page.viewModel.playbackTitle
                options: page.viewModel.playbackOptions
                currentValue: page.viewModel.playbackIndex
                Accessible.name: "Музыка и видео во время записи: " + text
                onActivated: value => page.viewModel.choosePlayback(value)
            }
        }
    }
}
