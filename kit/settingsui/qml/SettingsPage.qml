import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A scrolling column of cards, at most 760 wide (cards 704), centred.
ScrollView {
    id: page

    default property alias content: column.data

    contentWidth: availableWidth
    contentHeight: column.implicitHeight + 44
    ScrollBar.horizontal: ViewScrollBar {
        view: page
        orientation: Qt.Horizontal
    }
    ScrollBar.vertical: ViewScrollBar {
        view: page
    }
    background: Rectangle {
        color: SettingsStyle.pageBackground
    }

    Item {
        width: page.availableWidth
        implicitHeight: column.implicitHeight + 44

        ColumnLayout {
            id: column
            y: 22
            width: Math.min(parent.width, 760) - 56
            x: (parent.width - width) / 2
            spacing: 26
        }
    }
}
