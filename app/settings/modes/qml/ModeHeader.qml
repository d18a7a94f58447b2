pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// The header row of a mode card; a click where no control is toggles the card.
Item {
    id: header

    required property var card
    required property string prefix

    Layout.fillWidth: true
    implicitHeight: Math.max(44, line.implicitHeight + 12)

    MouseArea {
        objectName: header.prefix + ".header"
        anchors.fill: parent
        Accessible.role: Accessible.Button
        Accessible.name: header.card.name + (header.card.open ? ": свернуть" : ": открыть")
        onClicked: header.card.toggleOpen()
        Accessible.onPressAction: header.card.toggleOpen()
    }

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 10

        SymbolImage {
            Layout.preferredWidth: 14
            symbol: header.card.open ? "chevron.down" : "chevron.right"
            size: 10
            color: SettingsStyle.tertiary
        }
        Text {
            visible: !header.card.open
            text: header.card.name
            font.pixelSize: SettingsStyle.bodySize
            font.weight: Font.DemiBold
            color: SettingsStyle.primary
            elide: Text.ElideRight
            Layout.maximumWidth: 220
        }
        TextField {
            visible: header.card.open
            objectName: header.prefix + ".name"
            text: header.card.name
            placeholderText: "Название"
            font.pixelSize: SettingsStyle.bodySize
            font.weight: Font.DemiBold
            color: SettingsStyle.primary
            background: null
            leftPadding: 0
            rightPadding: 0
            Layout.minimumWidth: 60
            Layout.preferredWidth: Math.max(60, contentWidth + 8)
            Layout.maximumWidth: 220
            Accessible.name: "Название"
            onTextEdited: header.card.setName(text)
        }
        Text {
            text: header.card.summary
            font.pixelSize: SettingsStyle.controlSize
            color: SettingsStyle.secondary
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }
        Label {
            visible: header.card.isDefault
            text: "По умолчанию"
            font.pixelSize: SettingsStyle.captionSize
            font.weight: Font.Medium
            color: SettingsStyle.accent
            leftPadding: 7
            rightPadding: 7
            topPadding: 0
            bottomPadding: 0
            verticalAlignment: Text.AlignVCenter
            Layout.preferredHeight: 20
            background: Rectangle {
                radius: height / 2
                color: Qt.rgba(SettingsStyle.accent.r, SettingsStyle.accent.g, SettingsStyle.accent.b, 0.12)
            }
        }
        Repeater {
            model: header.card.hotkeyField !== null ? [header.card.hotkeyField] : []
            HotkeyField {
                required property var modelData
                objectName: header.prefix + ".hotkey"
                hotkey: modelData
                accessibleName: header.card.isDefault ? "Основная клавиша диктовки" : "Клавиша режима " + header.card.name
            }
        }
    }
}
