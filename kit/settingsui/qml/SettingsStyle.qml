pragma Singleton
import QtQuick

// The look of every settings window: spacing, radii, fonts and colours.
// Colours follow the application palette (light, or dark with --dark).
QtObject {
    id: style

    readonly property SystemPalette system: SystemPalette {
        colorGroup: SystemPalette.Active
    }

    readonly property bool dark: system.window.hslLightness < 0.5

    // The label colour and its softer steps.
    readonly property color primary: system.windowText
    readonly property color secondary: Qt.rgba(primary.r, primary.g, primary.b, 0.62)
    readonly property color tertiary: Qt.rgba(primary.r, primary.g, primary.b, 0.38)
    readonly property color accent: system.highlight
    readonly property color accentText: system.highlightedText

    readonly property color pageBackground: system.base
    readonly property color sidebarBackground: system.window
    readonly property color cardFill: Qt.rgba(primary.r, primary.g, primary.b, 0.04)
    readonly property color fieldFill: Qt.rgba(primary.r, primary.g, primary.b, 0.07)
    readonly property color divider: Qt.rgba(primary.r, primary.g, primary.b, 0.12)
    readonly property color outline: Qt.rgba(primary.r, primary.g, primary.b, 0.15)

    readonly property color orange: dark ? "#ff9f0a" : "#c25e00"
    readonly property color red: dark ? "#ff453a" : "#d70015"
    readonly property color green: dark ? "#32d74b" : "#248a3d"
    readonly property color blue: dark ? "#0a84ff" : "#0063d1"
    readonly property color purple: dark ? "#bf5af2" : "#8944ab"
    readonly property color gray: dark ? "#98989d" : "#8e8e93"

    readonly property real cardRadius: 10
    readonly property real fieldRadius: 7
    readonly property real controlHeight: 26

    // Row insets.
    readonly property real rowPaddingTop: 10
    readonly property real rowPaddingLeading: 14
    readonly property real rowPaddingBottom: 10
    readonly property real rowPaddingTrailing: 14
    readonly property real rowMinimumHeight: 44

    // Pixel sizes of the fonts.
    readonly property int bodySize: 13
    readonly property int controlSize: 12
    readonly property int captionSize: 11

    // The colour of a tint name ("gray", "blue", "purple", "orange", "green", "red").
    function tint(name: string): color {
        switch (name) {
        case "blue": return style.blue
        case "purple": return style.purple
        case "orange": return style.orange
        case "green": return style.green
        case "red": return style.red
        default: return style.gray
        }
    }

    // The URL of a symbol's image in a colour (see the icon table).
    function symbol(name: string, tintColor: color): string {
        return "image://symbol/" + name + "?" + String(tintColor).substring(1)
    }
}
