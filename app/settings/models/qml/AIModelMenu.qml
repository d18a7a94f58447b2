pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// The language-model menu: a menu-style face that opens one section per
// provider (its recommended and chosen models, "Другие модели", "Другая
// модель…"), and the alert for typing a model id. `menu` is an
// AIModelMenuModel; the parts' objectNames start with the control's own
// objectName: ".item.<section>.<index>", ".others.<section>",
// ".other.<section>.<index>", ".custom.<section>", ".alert", ".alert.field",
// ".alert.choose", ".alert.cancel". The menu goes before this control does
// when its mode card is deleted: the bindings then read nothing.
AbstractButton {
    id: root

    required property var menu

    padding: 0
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: root.menu?.title ?? ""
    Accessible.onPressAction: clicked()

    contentItem: MenuLabel {
        text: root.menu?.title ?? ""
    }
    background: Rectangle {
        radius: 6
        color: root.pressed ? SettingsStyle.fieldFill : "transparent"
        border.width: root.visualFocus ? 2 : 0
        border.color: SettingsStyle.accent
    }

    onClicked: popup.open()

    Popup {
        id: popup
        objectName: root.objectName + ".popup"
        // Takes the keys while open: Escape closes it.
        focus: true
        y: root.height
        padding: 6
        width: 300
        height: Math.min(list.implicitHeight + 12, 460)

        background: Rectangle {
            radius: 8
            color: SettingsStyle.pageBackground
            border.color: SettingsStyle.outline
        }

        ScrollView {
            id: scroll
            anchors.fill: parent
            contentWidth: availableWidth
            ScrollBar.horizontal: ViewScrollBar {
                view: scroll
                orientation: Qt.Horizontal
            }
            ScrollBar.vertical: ViewScrollBar {
                view: scroll
            }

            ColumnLayout {
                id: list
                width: parent.width
                spacing: 0

                Repeater {
                    model: root.menu?.sections ?? []

                    ColumnLayout {
                        id: section
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        spacing: 0

                        Label {
                            text: section.modelData.name
                            Layout.topMargin: section.index === 0 ? 2 : 8
                            Layout.leftMargin: 8
                            font.pixelSize: SettingsStyle.captionSize
                            font.weight: Font.DemiBold
                            color: SettingsStyle.secondary
                        }
                        Repeater {
                            model: section.modelData.main

                            MenuChoice {
                                required property var modelData
                                required property int index
                                objectName: root.objectName + ".item." + section.index + "." + index
                                text: modelData.title
                                marked: modelData.on
                                onClicked: {
                                    popup.close()
                                    root.menu.pick(section.modelData.providerID, modelData.model)
                                }
                            }
                        }
                        MenuChoice {
                            id: othersButton
                            objectName: root.objectName + ".others." + section.index
                            visible: section.modelData.others.length > 0
                            text: "Другие модели"
                            submenu: true
                            onClicked: others.open()

                            Menu {
                                id: others
                                x: othersButton.width
                                Repeater {
                                    model: section.modelData.others

                                    MenuEntry {
                                        required property var modelData
                                        required property int index
                                        objectName: root.objectName + ".other." + section.index + "." + index
                                        text: modelData.title
                                        onTriggered: {
                                            popup.close()
                                            root.menu.pick(section.modelData.providerID, modelData.model)
                                        }
                                    }
                                }
                            }
                        }
                        MenuChoice {
                            objectName: root.objectName + ".custom." + section.index
                            visible: section.modelData.allowsCustom
                            text: "Другая модель…"
                            onClicked: {
                                popup.close()
                                root.menu.openCustom(section.modelData.providerID)
                            }
                        }
                    }
                }
            }
        }
    }

    Dialog {
        id: alert
        objectName: root.objectName + ".alert"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 340
        visible: root.menu?.customOpen ?? false
        title: root.menu?.customTitle ?? ""
        onClosed: root.menu.closeCustom()

        ColumnLayout {
            anchors.fill: parent
            spacing: 8

            Label {
                text: "Точное название модели у сервиса — если её нет в списке."
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                font.pixelSize: SettingsStyle.captionSize
                color: SettingsStyle.secondary
            }
            SettingsField {
                objectName: root.objectName + ".alert.field"
                Layout.fillWidth: true
                text: root.menu?.customDraft ?? ""
                placeholderText: "id модели, например claude-sonnet-5-5"
                onTextEdited: root.menu.customDraft = text
                onAccepted: root.menu.confirmCustom()
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 6
                PillButton {
                    objectName: root.objectName + ".alert.cancel"
                    text: "Отмена"
                    onClicked: root.menu.closeCustom()
                }
                PillButton {
                    objectName: root.objectName + ".alert.choose"
                    text: "Выбрать"
                    prominent: true
                    onClicked: root.menu.confirmCustom()
                }
            }
        }
    }
}
