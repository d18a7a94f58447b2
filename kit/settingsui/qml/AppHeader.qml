import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The application's icon and name with a line under it.
RowLayout {
    id: header

    property string subtitle: ""
    // The application's name (the program's name when it set none).
    readonly property string appName: Qt.application.name
    // The application's version, or an em dash when it has none.
    readonly property string version: Qt.application.version !== "" ? Qt.application.version : "—"

    spacing: 10

    Image {
        Layout.preferredWidth: 34
        Layout.preferredHeight: 34
        sourceSize.width: 34
        sourceSize.height: 34
        source: SettingsStyle.symbol("app.icon", SettingsStyle.primary)
    }
    ColumnLayout {
        spacing: 1

        Label {
            text: header.appName
            font.pixelSize: SettingsStyle.bodySize
            font.weight: Font.DemiBold
            color: SettingsStyle.primary
        }
        Label {
            text: header.subtitle
            font.pixelSize: SettingsStyle.captionSize
            color: SettingsStyle.secondary
        }
    }
}
