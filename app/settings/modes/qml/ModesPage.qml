pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// The modes page: every mode as a card, adding and restoring modes, and the
// application rules.
SettingsPage {
    id: page

    required property var viewModel

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            Text {
                text: "Режимы диктовки"
                font.pixelSize: SettingsStyle.bodySize
                font.weight: Font.DemiBold
                color: SettingsStyle.primary
            }
            Item {
                Layout.fillWidth: true
            }
            AbstractButton {
                objectName: "modes.add"
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                implicitHeight: 22
                Accessible.role: Accessible.Button
                Accessible.name: "Добавить режим"
                onClicked: page.viewModel.addMode()
                Accessible.onPressAction: page.viewModel.addMode()
                contentItem: RowLayout {
                    spacing: 4
                    SymbolImage {
                        symbol: "plus"
                        size: 12
                        color: SettingsStyle.accent
                    }
                    Text {
                        text: "Добавить"
                        font.pixelSize: SettingsStyle.controlSize
                        color: SettingsStyle.accent
                    }
                }
            }
        }

        Repeater {
            model: page.viewModel.modes
            ModeCard {
                required property int index
                prefix: "modes.card" + index
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            spacing: 8
            Label {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                text: "Режим — три этапа: распознать речь, при желании обработать текст ИИ, отдать результат. Режим по умолчанию работает на основной клавише диктовки, у остальных может быть своя клавиша."
                wrapMode: Text.Wrap
                font.pixelSize: SettingsStyle.captionSize
                color: SettingsStyle.secondary
            }
            AbstractButton {
                visible: page.viewModel.canRestore
                objectName: "modes.restore"
                Layout.alignment: Qt.AlignTop
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                implicitHeight: implicitContentHeight
                Accessible.role: Accessible.Button
                Accessible.name: "Вернуть стандартные режимы"
                onClicked: page.viewModel.restoreBuiltins()
                Accessible.onPressAction: page.viewModel.restoreBuiltins()
                contentItem: Text {
                    text: "Вернуть стандартные режимы"
                    font.pixelSize: SettingsStyle.captionSize
                    color: SettingsStyle.accent
                }
            }
        }
    }

    AppRulesCard {
        rules: page.viewModel.rules
    }
}
