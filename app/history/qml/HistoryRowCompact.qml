pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// The one-line form of a record: time, a two-line preview and, on the right,
// its status, or the quick buttons while the pointer is over it. A click
// anywhere else expands it.
AbstractButton {
    id: compact

    required property var viewModel
    required property var record
    required property int rowIndex
    readonly property string recordID: record?.recordID ?? ""

    objectName: "history.row." + rowIndex + ".compact"
    implicitHeight: line.implicitHeight
    Accessible.role: Accessible.Button
    Accessible.name: record?.preview ?? ""
    // What the row shows beside the text: when it was said and where it went.
    Accessible.description: [record?.time ?? "", record?.appName ?? ""].filter(part => part !== "").join(" · ")
    onClicked: viewModel.toggle(recordID)
    // A screen reader's Press opens the row as a click does.
    Accessible.onPressAction: viewModel.toggle(recordID)

    RowLayout {
        id: line
        width: compact.width
        spacing: 12

        Text {
            text: compact.record?.time ?? ""
            color: SettingsStyle.secondary
            font.pixelSize: SettingsStyle.controlSize
            Layout.preferredWidth: 40
            Layout.alignment: Qt.AlignTop
            topPadding: 1
        }
        Text {
            text: compact.record?.preview ?? ""
            color: compact.record?.previewSecondary ? SettingsStyle.secondary : SettingsStyle.primary
            font.pixelSize: SettingsStyle.bodySize
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
        }
        Item {
            implicitWidth: Math.max(90, trailing.implicitWidth)
            implicitHeight: trailing.implicitHeight
            Layout.alignment: Qt.AlignTop

            RowLayout {
                id: trailing
                anchors.right: parent.right
                spacing: (compact.record?.hovered ?? false) ? 10 : 6

                Tag {
                    visible: !(compact.record?.hovered ?? false) && (compact.record?.notInserted ?? false)
                    text: "не вставлено"
                }
                Text {
                    visible: !(compact.record?.hovered ?? false) && (compact.record?.appName ?? "") !== ""
                    text: (compact.record?.appName ?? "")
                    color: SettingsStyle.secondary
                    font.pixelSize: SettingsStyle.captionSize
                    elide: Text.ElideRight
                    Layout.maximumWidth: 140
                }
                // Made while the pointer is over the row: a list of many
                // rows makes none of them.
                Loader {
                    id: quickButtons
                    readonly property bool wanted: compact.record?.hovered ?? false
                    visible: wanted
                    function follow() {
                        if (wanted)
                            setSource("HistoryQuickButtons.qml", { viewModel: compact.viewModel, record: compact.record,
                                                                   baseName: compact.objectName });
                        else
                            source = "";
                    }
                    onWantedChanged: follow()
                    Component.onCompleted: follow()
                }
            }
        }
    }
}
