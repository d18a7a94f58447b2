import QtQuick
import QtQuick.Controls

// A scroll bar of a ScrollView (`view`), vertical unless told otherwise,
// placed where the style places its own, with a name a screen reader can say.
ScrollBar {
    id: bar

    required property ScrollView view
    readonly property bool across: orientation === Qt.Horizontal

    parent: view
    x: across ? view.leftPadding : (view.mirrored ? 0 : view.width - width)
    y: across ? view.height - height : view.topPadding
    width: across ? view.availableWidth : implicitWidth
    height: across ? implicitHeight : view.availableHeight
    active: across ? view.ScrollBar.vertical.active : view.ScrollBar.horizontal.active
    Accessible.name: across ? "Прокрутка по горизонтали" : "Прокрутка"
}
