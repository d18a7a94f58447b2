import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// Switches between a re-processed record's versions and makes one current.
RowLayout {
    id: bar

    required property var viewModel
    required property var record
    required property string name
    readonly property int shown: record.shownIndex
    readonly property int count: record.versionCount
    readonly property bool currentShown: shown === count - 1

    spacing: 6

    Text {
        text: "Распознано заново: " + bar.record.currentMode + " ·"
        color: SettingsStyle.secondary
        font.pixelSize: SettingsStyle.captionSize
    }
    IconButton {
        objectName: bar.name + ".previous"
        symbol: "chevron.left"
        help: "Предыдущая версия"
        enabled: bar.shown > 0
        onClicked: bar.viewModel.showVersion(bar.record.recordID, bar.shown - 1)
    }
    Text {
        objectName: bar.name + ".position"
        text: (bar.shown + 1) + " из " + bar.count
        color: SettingsStyle.secondary
        font.pixelSize: SettingsStyle.captionSize
    }
    IconButton {
        objectName: bar.name + ".next"
        symbol: "chevron.right"
        help: "Следующая версия"
        enabled: !bar.currentShown
        onClicked: bar.viewModel.showVersion(bar.record.recordID, bar.shown + 1)
    }
    Text {
        text: "·"
        color: SettingsStyle.secondary
        font.pixelSize: SettingsStyle.captionSize
    }
    AbstractButton {
        id: restore
        objectName: bar.name + ".restore"
        text: bar.currentShown ? "Вернуть прежний" : "Сделать основным"
        implicitWidth: implicitContentWidth
        implicitHeight: implicitContentHeight
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: if (enabled) clicked()
        contentItem: Text {
            text: restore.text
            color: SettingsStyle.accent
            font.pixelSize: SettingsStyle.captionSize
        }
        onClicked: bar.viewModel.restoreShown(bar.record.recordID)
    }
}
