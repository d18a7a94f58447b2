import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A small hint line under a row's title, wrapped as far as it needs.
Label {
    Layout.fillWidth: true
    wrapMode: Text.Wrap
    font.pixelSize: SettingsStyle.captionSize
    color: SettingsStyle.secondary
}
