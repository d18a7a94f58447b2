pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import TarvikSettingsUI

// The storage menu: how long text and audio stay, the history's folder,
// deleting everything, and where the history is kept.
AbstractButton {
    id: button

    required property var viewModel
    // Made at the first click: an opening that never changes the storage makes none.
    property Menu menu: null

    objectName: "history.storage"
    implicitWidth: 28
    implicitHeight: 28
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: "Хранение и очистка истории"
    Accessible.onPressAction: clicked()
    ToolTip.visible: hovered
    ToolTip.text: "Хранение и очистка истории"
    ToolTip.delay: 600

    contentItem: Item {
        SymbolImage {
            anchors.centerIn: parent
            symbol: "ellipsis.circle"
            size: 14
            color: SettingsStyle.secondary
        }
    }

    onClicked: {
        if (!menu)
            menu = storageMenu.createObject(button);
        menu.open();
    }

    Component {
        id: storageMenu

        Menu {
            y: button.height
            width: 340
            // The items of the two submenus.
            delegate: MenuEntry {
                objectName: subMenu?.objectName ?? ""
            }

            Menu {
                objectName: "history.storage.textRetention"
                title: "Хранить текст"

                Repeater {
                    model: button.viewModel.textRetentionOptions

                    MenuEntry {
                        required property var modelData
                        required property int index
                        objectName: "history.textRetention." + index
                        text: modelData.title
                        checkable: true
                        checked: modelData.checked
                        Accessible.name: "Хранить текст: " + modelData.title
                        onTriggered: button.viewModel.setTextRetention(modelData.value)
                    }
                }
            }
            Menu {
                objectName: "history.storage.audioRetention"
                title: "Хранить аудио"

                Repeater {
                    model: button.viewModel.audioRetentionOptions

                    MenuEntry {
                        required property var modelData
                        required property int index
                        objectName: "history.audioRetention." + index
                        text: modelData.title
                        checkable: true
                        checked: modelData.checked
                        Accessible.name: "Хранить аудио: " + modelData.title
                        onTriggered: button.viewModel.setAudioRetention(modelData.value)
                    }
                }
            }
            MenuSeparator {}
            MenuEntry {
                objectName: "history.openFolder"
                text: "Открыть папку истории"
                onTriggered: button.viewModel.openFolder()
            }
            MenuEntry {
                id: clearItem
                objectName: "history.clear"
                text: "Очистить историю…"
                contentItem: Text {
                    text: clearItem.text
                    color: SettingsStyle.red
                    font.pixelSize: SettingsStyle.bodySize
                    verticalAlignment: Text.AlignVCenter
                }
                onTriggered: button.viewModel.askClear()
            }
            MenuSeparator {}
            MenuItem {
                id: privacy
                text: "Хранится только на этом компьютере, без шифрования. Не диктуй пароли и коды."
                enabled: false
                contentItem: Text {
                    text: privacy.text
                    color: SettingsStyle.tertiary
                    font.pixelSize: SettingsStyle.captionSize
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
