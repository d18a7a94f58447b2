import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// One example of the sheet: a closed line "said → written", or, when open,
// two editors with "Свернуть" and "Удалить пример".
Item {
    id: row

    required property var sheet
    required property string prefix
    required property int index
    required property string exampleId
    required property string said
    required property string written
    required property string saidShown
    required property string writtenShown
    required property bool open
    required property bool hovered

    implicitHeight: row.open ? openBox.implicitHeight : 30

    Rectangle {
        visible: !row.open
        anchors.fill: parent
        radius: 7
        color: row.hovered ? SettingsStyle.fieldFill : "transparent"

        MouseArea {
            objectName: row.prefix + ".example" + row.index
            anchors.fill: parent
            hoverEnabled: true
            Accessible.role: Accessible.Button
            Accessible.name: row.saidShown + " → " + row.writtenShown
            onEntered: row.sheet.hoverEnter(row.exampleId)
            onExited: row.sheet.hoverLeave(row.exampleId)
            onClicked: row.sheet.openExample(row.exampleId)
            Accessible.onPressAction: row.sheet.openExample(row.exampleId)
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 4
            spacing: 6
            Text {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: row.saidShown
                elide: Text.ElideRight
                font.pixelSize: SettingsStyle.controlSize
                color: SettingsStyle.secondary
            }
            SymbolImage {
                symbol: "arrow.right"
                size: 10
                color: SettingsStyle.tertiary
            }
            Text {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: row.writtenShown
                elide: Text.ElideRight
                font.pixelSize: SettingsStyle.controlSize
                color: SettingsStyle.primary
            }
            AbstractButton {
                objectName: row.prefix + ".example" + row.index + ".remove"
                implicitWidth: 18
                implicitHeight: 22
                Accessible.role: Accessible.Button
                Accessible.name: "Удалить пример"
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: "Удалить пример"
                onClicked: row.sheet.removeExample(row.exampleId)
                Accessible.onPressAction: row.sheet.removeExample(row.exampleId)
                contentItem: Item {}
                background: SymbolImage {
                    symbol: "xmark"
                    size: 10
                    color: SettingsStyle.secondary
                }
            }
        }
    }

    Rectangle {
        id: openBox
        visible: row.open
        width: parent.width
        implicitHeight: openColumn.implicitHeight + 16
        radius: 9
        color: Qt.rgba(SettingsStyle.primary.r, SettingsStyle.primary.g, SettingsStyle.primary.b, 0.04)

        ColumnLayout {
            id: openColumn
            x: 8
            y: 8
            width: parent.width - 16
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                GrowingTextEditor {
                    objectName: row.prefix + ".example" + row.index + ".said"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    text: row.said
                    placeholder: "Как сказал"
                    maxHeight: 200
                    onEdited: text => row.sheet.setSaid(row.exampleId, text)
                }
                GrowingTextEditor {
                    objectName: row.prefix + ".example" + row.index + ".written"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    text: row.written
                    placeholder: "Как должно стать"
                    maxHeight: 200
                    onEdited: text => row.sheet.setWritten(row.exampleId, text)
                }
            }
            RowLayout {
                Layout.fillWidth: true
                FooterButton {
                    objectName: row.prefix + ".example" + row.index + ".collapse"
                    text: "Свернуть"
                    onClicked: row.sheet.collapse()
                    Accessible.onPressAction: row.sheet.collapse()
                }
                Item {
                    Layout.fillWidth: true
                }
                FooterButton {
                    objectName: row.prefix + ".example" + row.index + ".delete"
                    text: "Удалить пример"
                    onClicked: row.sheet.removeExample(row.exampleId)
                    Accessible.onPressAction: row.sheet.removeExample(row.exampleId)
                }
            }
        }
    }
}
