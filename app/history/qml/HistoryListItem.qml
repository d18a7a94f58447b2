import QtQuick
import TarvikSettingsUI

// One row of the list: a day's title or a record (made only for a record).
Item {
    id: listItem

    required property var viewModel
    required property var model
    required property int index

    implicitHeight: listItem.model.isDay ? dayTitle.implicitHeight : (row.item ? row.item.implicitHeight : 0)

    Text {
        id: dayTitle
        visible: listItem.model.isDay
        text: listItem.model.isDay ? listItem.model.title : ""
        color: SettingsStyle.secondary
        font.pixelSize: SettingsStyle.captionSize
        font.weight: Font.DemiBold
        leftPadding: 12
        rightPadding: 12
        topPadding: 14
        bottomPadding: 4
        Accessible.role: Accessible.Heading
        Accessible.name: text
        // A record's row has no title: a screen reader neither lists nor
        // walks an empty heading in each row.
        Accessible.ignored: !listItem.model.isDay
    }

    Loader {
        id: row
        width: listItem.width
    }

    Component.onCompleted: {
        if (!listItem.model.isDay)
            row.setSource("HistoryRow.qml",
                          { viewModel: listItem.viewModel, record: listItem.model, rowIndex: listItem.index });
    }
}
