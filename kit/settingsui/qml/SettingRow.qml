import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A row: the title with an optional grey subtitle and orange warning, and the
// control (the row's children) at its trailing edge; at least 44 high.
Item {
    id: row

    property string title: ""
    property string subtitle: ""
    property string warning: ""
    default property alias control: line.data

    Layout.fillWidth: true
    implicitWidth: line.implicitWidth + SettingsStyle.rowPaddingLeading + SettingsStyle.rowPaddingTrailing
    implicitHeight: Math.max(SettingsStyle.rowMinimumHeight,
                             line.implicitHeight + SettingsStyle.rowPaddingTop + SettingsStyle.rowPaddingBottom)

    RowLayout {
        id: line
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: SettingsStyle.rowPaddingLeading
        anchors.rightMargin: SettingsStyle.rowPaddingTrailing
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                Layout.fillWidth: true
                text: row.title
                wrapMode: Text.Wrap
                font.pixelSize: SettingsStyle.bodySize
                color: SettingsStyle.primary
            }
            RowHint {
                visible: row.subtitle !== ""
                text: row.subtitle
            }
            RowHint {
                visible: row.warning !== ""
                text: row.warning
                color: SettingsStyle.orange
            }
        }
    }
}
