import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// What keeps dictation from working, in orange; a click opens what fixes it.
// Absent while nothing is wrong.
AbstractButton {
    id: footer

    required property var viewModel

    objectName: "settings.health"
    visible: viewModel.healthProblem !== ""
    text: viewModel.healthProblem
    padding: 10
    implicitWidth: 200
    implicitHeight: visible ? implicitContentHeight + topPadding + bottomPadding : 0
    Accessible.role: Accessible.Button
    Accessible.name: text
    onClicked: viewModel.fixHealthProblem()

    contentItem: RowLayout {
        spacing: 8

        SymbolImage {
            Layout.alignment: Qt.AlignTop
            symbol: "exclamationmark.triangle.fill"
            size: 12
            color: SettingsStyle.orange
        }
        Label {
            Layout.fillWidth: true
            text: footer.text
            wrapMode: Text.Wrap
            font.pixelSize: SettingsStyle.captionSize
            color: SettingsStyle.orange
        }
    }
    background: Rectangle {
        radius: 8
        color: Qt.rgba(SettingsStyle.orange.r, SettingsStyle.orange.g, SettingsStyle.orange.b, 0.12)
        border.width: footer.visualFocus ? 2 : 0
        border.color: SettingsStyle.accent
    }
}
