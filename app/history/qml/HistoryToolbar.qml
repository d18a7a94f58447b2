pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// Search, mode filter and the storage menu, in one line.
RowLayout {
    id: toolbar

    required property var viewModel

    spacing: 8

    Rectangle {
        implicitHeight: 28
        radius: SettingsStyle.fieldRadius
        color: SettingsStyle.fieldFill
        Layout.fillWidth: true

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            spacing: 6

            SymbolImage {
                symbol: "magnifyingglass"
                size: 12
                color: SettingsStyle.secondary
            }
            TextField {
                objectName: "history.search"
                text: toolbar.viewModel.query
                placeholderText: "Поиск по тексту"
                placeholderTextColor: SettingsStyle.tertiary
                color: SettingsStyle.primary
                font.pixelSize: SettingsStyle.bodySize
                background: null
                leftPadding: 0
                rightPadding: 0
                topPadding: 0
                bottomPadding: 0
                Accessible.name: "Поиск по тексту"
                Layout.fillWidth: true
                onTextEdited: toolbar.viewModel.query = text
            }
        }
    }

    AbstractButton {
        id: modeButton
        objectName: "history.modeFilter"
        // Made at the first click: an opening that never filters makes none.
        property Menu menu: null
        text: toolbar.viewModel.modeFilterTitle
        padding: 0
        Accessible.role: Accessible.ComboBox
        Accessible.name: text
        Accessible.onPressAction: clicked()
        contentItem: MenuLabel {
            text: modeButton.text
        }
        onClicked: {
            if (!menu)
                menu = modeMenu.createObject(modeButton);
            menu.open();
        }

        Component {
            id: modeMenu

            Menu {
                y: modeButton.height

                MenuEntry {
                    objectName: "history.modeFilter.all"
                    text: "Все режимы"
                    onTriggered: toolbar.viewModel.clearModeFilter()
                }
                MenuSeparator {}
                Repeater {
                    model: toolbar.viewModel.modeNames

                    MenuEntry {
                        required property string modelData
                        required property int index
                        objectName: "history.modeFilter." + index
                        text: modelData
                        onTriggered: toolbar.viewModel.setModeFilter(modelData)
                    }
                }
            }
        }
    }

    HistoryStorageMenu {
        viewModel: toolbar.viewModel
    }
}
