import QtQuick
import TarvikSettingsUI

// One record: compact by default, expanded in place by a click.
Rectangle {
    id: row

    required property var viewModel
    required property var record
    required property int rowIndex
    readonly property string recordID: record?.recordID ?? ""
    readonly property bool expanded: record?.expanded ?? false

    objectName: "history.row." + rowIndex
    implicitHeight: form.implicitHeight + (expanded ? 24 : 16)
    radius: 10
    color: expanded ? SettingsStyle.cardFill
                    : (record?.hovered ? Qt.rgba(SettingsStyle.primary.r, SettingsStyle.primary.g,
                                                SettingsStyle.primary.b, 0.03)
                                      : "transparent")

    HoverHandler {
        onHoveredChanged: row.viewModel.setHovered(row.recordID, hovered)
    }

    Loader {
        id: form
        x: 12
        y: row.expanded ? 12 : 8
        width: row.width - 24
    }

    // The form for the row's state, made with the row's record.
    function showForm() {
        form.setSource(row.expanded ? "HistoryRowFull.qml" : "HistoryRowCompact.qml",
                       { viewModel: row.viewModel, record: row.record, rowIndex: row.rowIndex });
    }
    onExpandedChanged: showForm()
    Component.onCompleted: showForm()
}
