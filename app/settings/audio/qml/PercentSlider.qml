import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// A small slider of a 0…1 value with its percentage beside it. The owner
// stores the moved position (in its steps) and the slider follows the value.
RowLayout {
    id: control

    property real value: 0
    property real from: 0
    property real to: 1
    property string text: ""
    property string accessibleName: ""
    signal moved(real position)

    spacing: 10

    Slider {
        objectName: control.objectName + ".slider"
        Layout.preferredWidth: 160
        from: control.from
        to: control.to
        value: control.value
        Accessible.name: control.accessibleName
        onMoved: {
            control.moved(value)
            value = Qt.binding(() => control.value)
        }
    }
    Text {
        Layout.preferredWidth: 40
        horizontalAlignment: Text.AlignRight
        text: control.text
        font.pixelSize: 12
        color: SettingsStyle.secondary
    }
}
