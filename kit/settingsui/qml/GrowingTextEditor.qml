import QtQuick
import QtQuick.Controls

// A multi-line editor on the field fill that grows with its text, up to
// `maxHeight` (0: no limit), then scrolls inside. Every edit is reported
// through `edited`; `text` shows what the owner holds. The text area's
// objectName is the editor's objectName + ".area".
Rectangle {
    id: editor

    property string text: ""
    property string placeholder: ""
    property real maxHeight: 0
    property string accessibleName: placeholder
    property alias area: area
    signal edited(string text)

    readonly property real contentHeight: area.implicitHeight
    implicitWidth: 200
    implicitHeight: (maxHeight > 0 ? Math.min(contentHeight, maxHeight) : contentHeight) + 14
    radius: SettingsStyle.fieldRadius
    color: SettingsStyle.fieldFill
    clip: true

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.leftMargin: 3
        anchors.rightMargin: 3
        anchors.topMargin: 6
        anchors.bottomMargin: 8
        contentWidth: width
        contentHeight: area.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height

        TextArea.flickable: TextArea {
            id: area
            objectName: editor.objectName + ".area"
            text: editor.text
            placeholderText: editor.placeholder
            placeholderTextColor: SettingsStyle.tertiary
            wrapMode: TextEdit.Wrap
            font.pixelSize: SettingsStyle.controlSize
            color: SettingsStyle.primary
            leftPadding: 5
            rightPadding: 5
            topPadding: 0
            bottomPadding: 0
            background: null
            Accessible.name: editor.accessibleName
            onTextChanged: if (text !== editor.text) editor.edited(text)
        }
    }
}
