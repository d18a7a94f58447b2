pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// The re-run menu of a record: its voice modes (its own checked) and, when
// its audio is still there, the engines that can recognise it again. The
// content is asked for each time the menu opens.
Menu {
    id: menu

    required property var viewModel
    required property string recordID
    property var content: ({ modes: [], engines: [], enginesEnabled: false })

    onAboutToShow: content = viewModel.rerunMenu(recordID)

    MenuItem {
        text: "Режим"
        enabled: false
    }
    Repeater {
        model: menu.content.modes

        MenuItem {
            required property var modelData
            required property int index
            objectName: menu.objectName + ".mode." + index
            text: modelData.title
            checkable: true
            checked: modelData.checked
            enabled: modelData.enabled
            Accessible.name: modelData.title
            // The check follows the record, not the click.
            onTriggered: {
                checked = Qt.binding(() => modelData.checked);
                menu.viewModel.rerun(menu.recordID, modelData.id);
            }
        }
    }
    MenuSeparator {}
    Menu {
        id: engines
        title: "Другой моделью"
        enabled: menu.content.enginesEnabled

        Repeater {
            model: menu.content.engines

            MenuItem {
                required property var modelData
                required property int index
                objectName: menu.objectName + ".engine." + index
                text: modelData.title
                Accessible.name: modelData.title
                onTriggered: menu.viewModel.retranscribe(menu.recordID, modelData.id)
            }
        }
    }
}
