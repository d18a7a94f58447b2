pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts

// The quick buttons of a compact row while the pointer is over it: copy,
// listen (when the audio is still there) and the re-run menu.
RowLayout {
    id: buttons

    required property var viewModel
    required property var record
    // The compact row's object name, that the buttons' names extend.
    required property string baseName
    readonly property string recordID: record?.recordID ?? ""

    spacing: 10

    IconButton {
        objectName: buttons.baseName + ".copy"
        symbol: "doc.on.doc"
        help: "Скопировать"
        onClicked: buttons.viewModel.copyCurrent(buttons.recordID)
    }
    IconButton {
        visible: buttons.record?.hasAudio ?? false
        objectName: buttons.baseName + ".play"
        symbol: "play.fill"
        help: "Прослушать"
        onClicked: buttons.viewModel.play(buttons.recordID)
    }
    IconButton {
        objectName: buttons.baseName + ".rerun"
        symbol: "arrow.clockwise"
        help: "Распознать заново"
        onClicked: rerunMenu.popup(0, height)

        RerunMenu {
            id: rerunMenu
            objectName: buttons.baseName + ".rerunMenu"
            viewModel: buttons.viewModel
            recordID: buttons.recordID
        }
    }
}
