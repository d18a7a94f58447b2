pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// The sheet that edits one mode's instruction and examples. It writes every
// change at once through its view-model; "Готово" only closes it.
Popup {
    id: sheetPopup

    required property var sheet
    required property string prefix
    property bool open: false
    signal dismissed()

    parent: Overlay.overlay
    modal: true
    // Takes the keys while open: Escape closes it.
    focus: true
    visible: sheetPopup.open
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: parent
    width: Math.min(640, parent ? parent.width - 20 : 640)
    height: Math.min(600, parent ? parent.height - 20 : 600)
    padding: 0
    onClosed: {
        sheetPopup.sheet.disappeared()
        if (sheetPopup.open)
            sheetPopup.dismissed()
    }

    background: Rectangle {
        radius: SettingsStyle.cardRadius
        color: SettingsStyle.pageBackground
        border.width: 1
        border.color: SettingsStyle.outline
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            ScrollBar.horizontal: ViewScrollBar {
                view: scroll
                orientation: Qt.Horizontal
            }
            ScrollBar.vertical: ViewScrollBar {
                view: scroll
                policy: ScrollBar.AlwaysOn
            }

            ColumnLayout {
                x: 20
                y: 20
                width: scroll.availableWidth - 40
                spacing: 10

                Label {
                    Layout.fillWidth: true
                    text: sheetPopup.sheet.title
                    wrapMode: Text.Wrap
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: SettingsStyle.primary
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 6
                    Repeater {
                        model: sheetPopup.sheet.presets
                        Chip {
                            required property var modelData
                            required property int index
                            objectName: sheetPopup.prefix + ".preset" + index
                            text: modelData.label
                            isOn: modelData.on
                            onClicked: sheetPopup.sheet.pickPreset(index)
                        }
                    }
                    Chip {
                        objectName: sheetPopup.prefix + ".own"
                        text: "Своё"
                        isOn: sheetPopup.sheet.ownOn
                        onClicked: sheetPopup.sheet.pickOwn()
                    }
                }
                GrowingTextEditor {
                    objectName: sheetPopup.prefix + ".instruction"
                    Layout.fillWidth: true
                    Layout.minimumHeight: 90
                    text: sheetPopup.sheet.instruction
                    placeholder: "Опиши, что сделать с текстом: стиль, язык, формат. Пока поле пустое, работает как «Чистый текст»."
                    accessibleName: "Инструкция"
                    maxHeight: 220
                    onEdited: text => sheetPopup.sheet.setInstruction(text)
                }
                RowLayout {
                    spacing: 8
                    Layout.topMargin: 6
                    Text {
                        text: "Примеры"
                        font.pixelSize: SettingsStyle.bodySize
                        font.weight: Font.DemiBold
                        color: SettingsStyle.primary
                    }
                    Text {
                        text: "как сказал → как должно стать"
                        font.pixelSize: SettingsStyle.controlSize
                        color: SettingsStyle.secondary
                    }
                }
                Repeater {
                    model: sheetPopup.sheet.examples
                    ExampleRow {
                        sheet: sheetPopup.sheet
                        prefix: sheetPopup.prefix
                        Layout.fillWidth: true
                    }
                }
                AbstractButton {
                    objectName: sheetPopup.prefix + ".addExample"
                    implicitHeight: 26
                    implicitWidth: implicitContentWidth + leftPadding + rightPadding
                    Accessible.role: Accessible.Button
                    Accessible.name: "Пример"
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: "Пара «как сказал → как должно стать»: так ИИ лучше всего понимает нужный стиль"
                    onClicked: sheetPopup.sheet.addExample()
                    Accessible.onPressAction: sheetPopup.sheet.addExample()
                    contentItem: RowLayout {
                        spacing: 4
                        SymbolImage {
                            symbol: "plus"
                            size: 11
                            color: SettingsStyle.secondary
                        }
                        Text {
                            text: "Пример"
                            font.pixelSize: SettingsStyle.controlSize
                            color: SettingsStyle.secondary
                        }
                    }
                }
                Item {
                    implicitHeight: 20
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: SettingsStyle.divider
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            Item {
                Layout.fillWidth: true
            }
            PillButton {
                objectName: sheetPopup.prefix + ".done"
                text: "Готово"
                prominent: true
                onClicked: sheetPopup.sheet.done()
            }
        }
    }

    Shortcut {
        enabled: sheetPopup.visible
        sequences: ["Return", "Enter"]
        onActivated: sheetPopup.sheet.done()
    }
}
