pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The results of the settings search: one group per section, a header that
// opens the section ("settings.results.<id>") and a card of its found items,
// each with a Show button ("settings.results.<id>.<index>"); without any
// group, a placeholder naming the search ("settings.noResults").
Item {
    id: results

    required property var shell

    SettingsPage {
        anchors.fill: parent
        visible: results.shell.results.length > 0

        Repeater {
            model: results.shell.results

            ColumnLayout {
                id: group
                required property var modelData
                Layout.fillWidth: true
                spacing: 8

                AbstractButton {
                    objectName: "settings.results." + group.modelData.id
                    text: group.modelData.title
                    Accessible.role: Accessible.Button
                    Accessible.name: group.modelData.title
                    onClicked: results.shell.go(group.modelData.id)

                    contentItem: RowLayout {
                        spacing: 8
                        IconTile {
                            symbol: group.modelData.symbol
                            tint: SettingsStyle.tint(group.modelData.tint)
                            size: 20
                        }
                        Label {
                            text: group.modelData.title
                            font.pixelSize: SettingsStyle.bodySize
                            font.weight: Font.DemiBold
                            color: SettingsStyle.primary
                        }
                        SymbolImage {
                            symbol: "chevron.right"
                            size: 10
                            color: SettingsStyle.secondary
                        }
                    }
                    background: Item {}
                }
                SettingsCard {
                    visible: group.modelData.items.length > 0

                    Repeater {
                        model: group.modelData.items

                        SettingRow {
                            id: found
                            required property var modelData
                            required property int index
                            title: modelData.title
                            subtitle: modelData.subtitle

                            PillButton {
                                objectName: "settings.results." + group.modelData.id + "." + found.index
                                text: results.shell.texts.show
                                Accessible.name: results.shell.texts.show + ": " + found.modelData.title
                                onClicked: results.shell.go(group.modelData.id)
                            }
                        }
                    }
                }
            }
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        visible: results.shell.results.length === 0
        spacing: 10

        SymbolImage {
            Layout.alignment: Qt.AlignHCenter
            symbol: "magnifyingglass"
            size: 40
            color: SettingsStyle.tertiary
        }
        Label {
            objectName: "settings.noResults"
            Layout.alignment: Qt.AlignHCenter
            text: results.shell.texts.noResults
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: SettingsStyle.secondary
        }
    }
}
