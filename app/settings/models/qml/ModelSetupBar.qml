import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// The setup bar of an on-device model: compact (the text beside a 90 px bar)
// or full (a 180 px bar over the explanatory text). `bar` is a ModelSetupBarModel.
GridLayout {
    id: root

    required property var bar

    flow: root.bar.compact ? GridLayout.LeftToRight : GridLayout.TopToBottom
    columnSpacing: 6
    rowSpacing: 3

    Label {
        visible: root.bar.compact
        text: root.bar.text
        maximumLineCount: 2
        wrapMode: Text.Wrap
        font.pixelSize: SettingsStyle.captionSize
        color: SettingsStyle.secondary
    }
    ProgressBar {
        objectName: "setupBar"
        Layout.preferredWidth: root.bar.compact ? 90 : 180
        from: 0
        to: 1
        value: root.bar.value
        Accessible.name: "Подготовка модели: " + Math.round(root.bar.value * 100) + "%"
    }
    Label {
        visible: !root.bar.compact
        text: root.bar.text
        Layout.fillWidth: true
        Layout.maximumWidth: 420
        wrapMode: Text.Wrap
        font.pixelSize: SettingsStyle.captionSize
        color: SettingsStyle.secondary
    }
}
