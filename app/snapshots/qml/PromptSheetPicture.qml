import QtQuick
import TarvikSettingsUI
import OrvaneModesPage

// The instruction sheet of one mode, open over an empty page, for its picture.
Rectangle {
    id: picture

    required property var sheet

    color: SettingsStyle.pageBackground

    PromptSheet {
        sheet: picture.sheet
        prefix: "snapshot.prompt"
        open: true
    }
}
