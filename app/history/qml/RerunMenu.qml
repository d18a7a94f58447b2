pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import TarvikSettingsUI

// The re-run menu of a record: its voice modes (its own checked) and, when
// its audio is still there, the engines that can recognise it again. The
// content is asked for each time the menu opens. (Inside a menu item `menu`
// is the item's own menu, hence the root's longer id.)
Menu {
    id: rerunMenu

    required property var viewModel
    required property string recordID
    property var content: ({ modes: [], engines: [], enginesEnabled: false })

    onAboutToShow: content = viewModel.rerunMenu(recordID)
    // The item that opens the models' submenu.
    delegate: MenuEntry {
        objectName: subMenu?.objectName ?? ""
    }

    MenuItem {
        text: "Режим"
        enabled: false
    }
    Repeater {
        model: rerunMenu.content.modes

        MenuEntry {
            required property var modelData
            required property int index
            objectName: rerunMenu.objectName + ".mode." + index
            text: modelData.title
            checkable: true
            checked: modelData.checked
            enabled: modelData.enabled
            // The check follows the record, not the click.
            onTriggered: {
                checked = Qt.binding(() => modelData.checked);
                rerunMenu.viewModel.rerun(rerunMenu.recordID, modelData.id);
            }
        }
    }
    MenuSeparator {}
    Menu {
        objectName: rerunMenu.objectName + ".engines"
        title: "Другой моделью"
        enabled: rerunMenu.content.enginesEnabled

        Repeater {
            model: rerunMenu.content.engines

            MenuEntry {
                required property var modelData
                required property int index
                objectName: rerunMenu.objectName + ".engine." + index
                text: modelData.title
                onTriggered: rerunMenu.viewModel.retranscribe(rerunMenu.recordID, modelData.id)
            }
        }
    }
}
