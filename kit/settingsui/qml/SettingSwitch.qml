import QtQuick
import QtQuick.Controls

// A switch over a setting its owner keeps: it shows `on` and reports every
// flip (by hand, by key, or by a screen reader's Toggle or Press) through
// `flipped`; the owner decides, and the switch follows `on` again.
Switch {
    id: toggle

    property bool on: false
    signal flipped(bool on)

    function flip(to) {
        toggle.flipped(to)
        checked = Qt.binding(() => toggle.on)
    }

    checked: on
    onToggled: flip(checked)
    Accessible.onToggleAction: flip(!on)
    Accessible.onPressAction: flip(!on)
}
