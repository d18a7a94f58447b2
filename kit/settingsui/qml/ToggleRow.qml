import QtQuick
import QtQuick.Controls

// A row with a switch. The switch shows `checked` and reports the user's flip
// through `toggled`; the owner decides and `checked` follows its answer.
// The switch's objectName is the row's objectName + ".switch".
SettingRow {
    id: row

    property bool checked: false
    signal toggled(bool on)

    SettingSwitch {
        objectName: row.objectName + ".switch"
        on: row.checked
        Accessible.name: row.title
        onFlipped: on => row.toggled(on)
    }
}
