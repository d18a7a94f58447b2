pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// The expanded form of a record: header, text (or the editor), raw text,
// version bar, warning and the action bar.
ColumnLayout {
    id: full

    required property var viewModel
    required property var record
    required property int rowIndex
    readonly property string recordID: record.recordID
    readonly property string name: "history.row." + rowIndex

    spacing: 8

    AbstractButton {
        objectName: full.name + ".header"
        implicitHeight: header.implicitHeight
        Layout.fillWidth: true
        Accessible.role: Accessible.Button
        Accessible.name: full.record.meta
        onClicked: full.viewModel.toggle(full.recordID)
        Accessible.onPressAction: full.viewModel.toggle(full.recordID)

        RowLayout {
            id: header
            width: parent.width
            spacing: 6

            Text {
                text: full.record.meta
                color: SettingsStyle.secondary
                font.pixelSize: SettingsStyle.captionSize
            }
            Tag {
                visible: full.record.notInserted
                text: "не вставлено"
            }
            Item {
                Layout.fillWidth: true
            }
            Text {
                text: full.record.modeEngine
                color: SettingsStyle.secondary
                font.pixelSize: SettingsStyle.captionSize
                elide: Text.ElideLeft
                Layout.maximumWidth: full.width / 2
            }
        }
    }

    HistoryEditor {
        visible: full.record.editing
        viewModel: full.viewModel
        record: full.record
        name: full.name
        Layout.fillWidth: true
    }

    TextEdit {
        objectName: full.name + ".text"
        visible: !full.record.editing
        text: full.record.shownText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        color: SettingsStyle.primary
        font.pixelSize: SettingsStyle.bodySize
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Layout.fillWidth: true
    }

    Rectangle {
        visible: !full.record.editing && full.record.rawShown && full.record.hasRaw
        radius: SettingsStyle.fieldRadius
        color: SettingsStyle.fieldFill
        implicitHeight: raw.implicitHeight + 16
        Layout.fillWidth: true

        TextEdit {
            id: raw
            objectName: full.name + ".raw"
            x: 8
            y: 8
            width: parent.width - 16
            text: full.record.rawText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            color: SettingsStyle.secondary
            font.pixelSize: SettingsStyle.controlSize
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    VersionBar {
        visible: !full.record.editing && full.record.versionCount >= 2
        viewModel: full.viewModel
        record: full.record
        name: full.name
    }

    Text {
        visible: !full.record.editing && full.record.warning !== ""
        text: full.record.warning
        color: SettingsStyle.orange
        font.pixelSize: SettingsStyle.captionSize
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    Text {
        objectName: full.name + ".draftNote"
        visible: !full.record.editing && full.record.hasDraft
        text: "Есть несохранённая правка — «Исправить» продолжит её"
        color: SettingsStyle.secondary
        font.pixelSize: SettingsStyle.captionSize
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    ActionBar {
        visible: !full.record.editing
        viewModel: full.viewModel
        record: full.record
        name: full.name
        Layout.fillWidth: true
    }
}
