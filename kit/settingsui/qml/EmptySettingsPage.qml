import QtQuick
import QtQuick.Controls

// The page of a section whose page is not there yet: its title alone.
SettingsPage {
    id: page

    required property var viewModel

    Label {
        objectName: "emptyPage.title"
        text: page.viewModel.title
        font.pixelSize: 20
        font.weight: Font.DemiBold
        color: SettingsStyle.primary
    }
}
