import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// One application or site rule: who it is for, its mode, and removal.
Item {
    id: row

    required property var rules
    required property int index
    required property string ruleId
    required property int occurrence
    required property string displayName
    required property string detail
    required property bool isSite
    required property int modeIndex
    required property string modeTitle
    required property string iconSource

    Layout.fillWidth: true
    implicitHeight: line.implicitHeight + 12

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppIcon {
                objectName: "modes.rules.row" + row.index + ".icon"
                source: row.iconSource
                symbol: row.isSite ? "globe" : "app.fill"
                tint: row.isSite ? SettingsStyle.blue : SettingsStyle.gray
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                Text {
                    Layout.fillWidth: true
                    text: row.displayName
                    elide: Text.ElideRight
                    font.pixelSize: SettingsStyle.bodySize
                    color: SettingsStyle.primary
                }
                Text {
                    visible: row.detail !== ""
                    Layout.fillWidth: true
                    text: row.detail
                    elide: Text.ElideRight
                    font.pixelSize: SettingsStyle.captionSize
                    color: SettingsStyle.secondary
                }
            }
        }
        Item {
            Layout.preferredWidth: 170
            implicitHeight: picker.implicitHeight
            MenuPicker {
                id: picker
                objectName: "modes.rules.row" + row.index + ".mode"
                options: row.rules.modeOptions
                currentValue: row.modeIndex
                text: row.modeTitle
                Accessible.name: row.displayName + ": " + row.modeTitle
                onActivated: value => row.rules.setRuleMode(row.ruleId, row.occurrence, value)
            }
        }
        AbstractButton {
            objectName: "modes.rules.row" + row.index + ".remove"
            implicitWidth: 20
            implicitHeight: 20
            Accessible.role: Accessible.Button
            Accessible.name: "Убрать " + row.displayName
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: "Убрать"
            onClicked: row.rules.removeRule(row.ruleId)
            Accessible.onPressAction: row.rules.removeRule(row.ruleId)
            contentItem: Item {}
            background: SymbolImage {
                symbol: "trash"
                size: 12
                color: SettingsStyle.secondary
            }
        }
    }
}
