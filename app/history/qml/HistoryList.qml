pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// The records by day. Only the rows in view are made; the focused record is
// scrolled to the top once the list has laid out.
ListView {
    id: list

    required property var viewModel

    objectName: "history.list"
    clip: true
    spacing: 2
    leftMargin: 12
    rightMargin: 12
    bottomMargin: 16
    boundsBehavior: Flickable.StopAtBounds
    cacheBuffer: 0
    // The list has no highlight: a current item followed by an invisible
    // one grew with the rows' width at 400 px a second, drawing the window
    // for two seconds after every opening.
    highlightFollowsCurrentItem: false
    model: viewModel.records
    ScrollBar.vertical: ScrollBar {
        policy: ScrollBar.AlwaysOn
        Accessible.name: "Прокрутка"
    }

    delegate: HistoryListItem {
        viewModel: list.viewModel
        width: list.width - list.leftMargin - list.rightMargin
    }

    // After the list has laid out: on the next turn of the event loop.
    function scrollTo(row: int) {
        if (row < 0)
            return;
        scroll.row = row;
        scroll.restart();
    }

    Timer {
        id: scroll
        property int row: -1
        interval: 0
        onTriggered: list.positionViewAtIndex(row, ListView.Beginning)
    }

    Connections {
        target: list.viewModel
        function onScrollRequested(row: int) { list.scrollTo(row); }
    }
    Component.onCompleted: scrollTo(viewModel.focusedRow())
}
