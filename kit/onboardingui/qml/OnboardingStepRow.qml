import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// One step of the guide's sidebar: its tile and title, full colour once
// reached, a check mark once passed, highlighted while current. Only a
// reachable step can be clicked; a screen reader hears why another cannot
// (Qt Quick reports no disabled state).
AbstractButton {
    id: row

    // {title, symbol, tint, reached, done, current, reachable, whyUnreachable}
    required property var step

    Layout.fillWidth: true
    enabled: step.reachable
    text: step.title
    leftPadding: 8
    rightPadding: 8
    topPadding: 5
    bottomPadding: 5
    Accessible.role: Accessible.PageTab
    Accessible.name: step.title
    Accessible.selected: step.current
    Accessible.description: step.reachable ? "" : (step.whyUnreachable ?? "")
    Accessible.onPressAction: if (enabled) clicked()

    contentItem: RowLayout {
        spacing: 10

        IconTile {
            symbol: row.step.symbol
            size: 22
            tint: row.step.reached ? SettingsStyle.tint(row.step.tint) : Qt.rgba(0.5, 0.5, 0.5, 0.45)
        }
        Label {
            Layout.fillWidth: true
            text: row.step.title
            elide: Text.ElideRight
            font.pixelSize: SettingsStyle.bodySize
            color: row.step.reached ? SettingsStyle.primary : SettingsStyle.secondary
        }
        SymbolImage {
            visible: row.step.done
            symbol: "checkmark"
            size: 11
            color: SettingsStyle.green
        }
    }

    background: Rectangle {
        radius: 7
        color: row.step.current ? SettingsStyle.fieldFill : "transparent"
        border.width: row.visualFocus ? 2 : 0
        border.color: SettingsStyle.accent
    }
}
