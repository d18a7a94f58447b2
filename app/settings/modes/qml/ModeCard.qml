import QtQuick
import QtQuick.Layouts
import TarvikSettingsUI

// One mode: the header row (name, summary, hotkey) and, while open, its
// stages, footer and further options. Presents the instruction sheet and
// the deletion question while the window state says so.
Rectangle {
    id: frame

    required property var card
    // "modes.card<N>": the prefix of every objectName inside.
    required property string prefix

    objectName: prefix
    Layout.fillWidth: true
    implicitHeight: column.implicitHeight
    radius: SettingsStyle.cardRadius
    color: SettingsStyle.cardFill
    border.width: 1
    border.color: Qt.rgba(SettingsStyle.primary.r, SettingsStyle.primary.g, SettingsStyle.primary.b,
                          frame.card.open ? 0.14 : 0.06)

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        ModeHeader {
            card: frame.card
            prefix: frame.prefix
        }
        Rectangle {
            visible: frame.card.open
            Layout.fillWidth: true
            implicitHeight: 1
            color: SettingsStyle.divider
        }
        ColumnLayout {
            visible: frame.card.open
            Layout.fillWidth: true
            Layout.leftMargin: 38
            Layout.rightMargin: 14
            Layout.topMargin: 12
            Layout.bottomMargin: 14
            spacing: 0

            ModeStages {
                card: frame.card
                prefix: frame.prefix
                Layout.fillWidth: true
            }
            ModeFooter {
                card: frame.card
                prefix: frame.prefix
                Layout.fillWidth: true
                Layout.topMargin: 10
            }
            ModeMoreOptions {
                visible: frame.card.moreOpen
                card: frame.card
                prefix: frame.prefix
                Layout.fillWidth: true
                Layout.topMargin: 8
            }
        }
    }

    PromptSheet {
        sheet: frame.card.sheet
        prefix: frame.prefix + ".sheet"
        open: frame.card.promptSheetOpen
        onDismissed: frame.card.promptSheetDismissed()
    }

    DeleteModeQuestion {
        card: frame.card
        prefix: frame.prefix
    }
}
