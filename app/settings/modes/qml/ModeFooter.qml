import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// The footer of an open mode card: the further-options toggle and the actions.
RowLayout {
    id: footer

    required property var card
    required property string prefix

    spacing: 0

    AbstractButton {
        objectName: footer.prefix + ".more"
        implicitHeight: 22
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        Accessible.role: Accessible.Button
        Accessible.name: "Ещё"
        onClicked: footer.card.toggleMore()
        Accessible.onPressAction: footer.card.toggleMore()
        contentItem: RowLayout {
            spacing: 4
            Text {
                text: "Ещё"
                font.pixelSize: SettingsStyle.controlSize
                color: SettingsStyle.secondary
            }
            SymbolImage {
                symbol: footer.card.moreOpen ? "chevron.up" : "chevron.down"
                size: 9
                color: SettingsStyle.secondary
            }
        }
    }
    Item {
        Layout.fillWidth: true
    }
    RowLayout {
        spacing: 16

        FooterButton {
            visible: footer.card.canRestoreBuiltin
            objectName: footer.prefix + ".restore"
            text: "Вернуть исходные название и инструкцию"
            onClicked: footer.card.restoreBuiltin()
            Accessible.onPressAction: footer.card.restoreBuiltin()
        }
        Text {
            visible: footer.card.isDefault
            text: "Режим по умолчанию нельзя удалить"
            font.pixelSize: SettingsStyle.controlSize
            color: SettingsStyle.tertiary
        }
        FooterButton {
            visible: !footer.card.isDefault
            objectName: footer.prefix + ".makeDefault"
            text: "Сделать по умолчанию"
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: footer.card.makeDefaultTooltip
            onClicked: footer.card.makeDefault()
            Accessible.onPressAction: footer.card.makeDefault()
        }
        FooterButton {
            visible: !footer.card.isDefault
            objectName: footer.prefix + ".delete"
            text: "Удалить режим"
            onClicked: footer.card.requestDelete()
            Accessible.onPressAction: footer.card.requestDelete()
        }
    }
}
