pragma ComponentBehavior: Bound
import QtQuick
import TarvikSettingsUI

// One row of the list: a day's title or a record.
Item {
    id: item

    required property var viewModel
    required property var model
    required property int index

    implicitHeight: item.model.isDay ? dayTitle.implicitHeight : (row.item ? row.item.implicitHeight : 0)

    Text {
        id: dayTitle
        visible: item.model.isDay
        text: item.model.isDay ? item.model.title : ""
        color: SettingsStyle.secondary
        font.pixelSize: SettingsStyle.captionSize
        font.weight: Font.DemiBold
        leftPadding: 12
        rightPadding: 12
        topPadding: 14
        bottomPadding: 4
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Loader {
        id: row
        active: !item.model.isDay
        width: item.width
        sourceComponent: HistoryRow {
            viewModel: item.viewModel
            record: item.model
            rowIndex: item.index
        }
    }
}
