pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Column titles over a table inside a card: `columns` is a list of
// { title, width }; a column without a width (0 or absent) shares the rest.
Item {
    id: header

    property var columns: []

    Layout.fillWidth: true
    implicitHeight: line.implicitHeight + 14

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: SettingsStyle.rowPaddingLeading
        anchors.rightMargin: SettingsStyle.rowPaddingTrailing
        anchors.topMargin: 7
        anchors.bottomMargin: 7
        spacing: 12

        Repeater {
            model: header.columns

            Label {
                required property var modelData
                readonly property real fixedWidth: modelData.width ? modelData.width : 0
                text: modelData.title
                font.pixelSize: SettingsStyle.captionSize
                color: SettingsStyle.secondary
                elide: Text.ElideRight
                Layout.fillWidth: fixedWidth <= 0
                Layout.preferredWidth: fixedWidth > 0 ? fixedWidth : -1
                Layout.maximumWidth: fixedWidth > 0 ? fixedWidth : Infinity
            }
        }
    }
}
