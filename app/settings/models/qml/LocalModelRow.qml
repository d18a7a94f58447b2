pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// The row of one on-device engine: the dot that makes it active, its name,
// the "рекомендуем" badge and size, what it is best for, its status or setup
// bar, and the buttons its status allows. `row` is a LocalModelRowModel;
// parts are named from the row's objectName: ".dot", ".status", ".bar",
// ".button.<action>".
RowLayout {
    id: root

    required property var row

    Layout.fillWidth: true
    spacing: 12

    RadioDot {
        objectName: root.objectName + ".dot"
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 1
        on: root.row.active
        clickable: root.row.dotClickable
        Accessible.name: root.row.name
        onClicked: root.row.clickDot()
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 3

        RowLayout {
            spacing: 6
            Label {
                text: root.row.name
                font.pixelSize: SettingsStyle.bodySize
                font.weight: Font.Medium
                color: SettingsStyle.primary
            }
            Label {
                visible: root.row.recommended
                text: "рекомендуем"
                leftPadding: 6
                rightPadding: 6
                topPadding: 1
                bottomPadding: 1
                font.pixelSize: 10
                font.weight: Font.Medium
                color: SettingsStyle.accent
                background: Rectangle {
                    radius: height / 2
                    color: Qt.rgba(SettingsStyle.accent.r, SettingsStyle.accent.g, SettingsStyle.accent.b, 0.12)
                }
            }
            Label {
                text: root.row.sizeText
                font.pixelSize: SettingsStyle.captionSize
                color: SettingsStyle.tertiary
            }
        }
        Label {
            text: root.row.bestFor
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            font.pixelSize: SettingsStyle.captionSize
            color: SettingsStyle.secondary
        }
        Item {
            Layout.topMargin: 2
            Layout.fillWidth: true
            implicitHeight: childrenRect.height

            RowLayout {
                id: status
                objectName: root.objectName + ".status"
                visible: root.row.statusKind !== "setupBar"
                width: parent.width
                spacing: 4
                readonly property color tint: root.row.statusTone === "ok" ? SettingsStyle.green
                    : (root.row.statusTone === "warn" ? SettingsStyle.orange : SettingsStyle.secondary)

                SymbolImage {
                    visible: root.row.statusKind === "label"
                    symbol: root.row.statusSymbol
                    size: 11
                    color: status.tint
                }
                Label {
                    Layout.fillWidth: true
                    text: root.row.statusText
                    // A reason can be long (it may name a folder): it wraps.
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    font.pixelSize: SettingsStyle.captionSize
                    color: status.tint
                }
            }
            Repeater {
                model: root.row.statusKind === "setupBar" ? [root.row.setupBar] : []
                ModelSetupBar {
                    required property var modelData
                    objectName: root.objectName + ".bar"
                    width: parent.width
                    bar: modelData
                }
            }
        }
    }
    RowLayout {
        Layout.alignment: Qt.AlignVCenter
        spacing: 6

        Repeater {
            model: root.row.buttons

            Item {
                id: slot
                required property var modelData
                readonly property bool iconOnly: slot.modelData.symbol !== ""
                implicitWidth: iconOnly ? iconButton.implicitWidth : textButton.implicitWidth
                implicitHeight: SettingsStyle.controlHeight

                PillButton {
                    id: textButton
                    visible: !slot.iconOnly
                    objectName: visible ? root.objectName + ".button." + slot.modelData.action : ""
                    text: slot.modelData.title
                    Accessible.name: slot.modelData.title + ": " + root.row.name
                    prominent: slot.modelData.prominent
                    destructive: slot.modelData.destructive
                    onClicked: root.row.trigger(slot.modelData.action)
                }
                IconButton {
                    id: iconButton
                    visible: slot.iconOnly
                    objectName: visible ? root.objectName + ".button." + slot.modelData.action : ""
                    symbol: slot.modelData.symbol
                    tooltip: slot.modelData.tooltip
                    Accessible.name: slot.modelData.tooltip + ": " + root.row.name
                    destructive: slot.modelData.destructive
                    onClicked: root.row.trigger(slot.modelData.action)
                }
            }
        }
    }
}
