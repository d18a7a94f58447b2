import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The settings window's frame over its view-model (`shell`): the sidebar
// (header, search field, sections in blocks, footer), the toolbar with Back
// and Forward (Ctrl+[ and Alt+Left, Ctrl+] and Alt+Right), and the current
// section's page or, while a search runs, the results.
// The view-model offers: sidebar, selection, query, searching, results,
// canGoBack, canGoForward, pageComponent, pageModel, texts; go(id), goBack(),
// goForward(); the signal currentChanged().
Rectangle {
    id: root

    required property var shell
    // Shown at the bottom of the sidebar while it is visible (nothing when null).
    property Item footer: null

    color: SettingsStyle.pageBackground

    Shortcut {
        sequences: ["Ctrl+[", "Alt+Left"]
        enabled: root.shell.canGoBack
        onActivated: root.shell.goBack()
    }
    Shortcut {
        sequences: ["Ctrl+]", "Alt+Right"]
        enabled: root.shell.canGoForward
        onActivated: root.shell.goForward()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        SettingsSidebar {
            Layout.fillHeight: true
            Layout.preferredWidth: 220
            Layout.minimumWidth: 200
            Layout.maximumWidth: 280
            shell: root.shell
            footer: root.footer
        }
        Rectangle {
            Layout.fillHeight: true
            implicitWidth: 1
            color: SettingsStyle.divider
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.topMargin: 8
                Layout.bottomMargin: 4
                spacing: 4

                ToolbarButton {
                    objectName: "settings.back"
                    symbol: "chevron.left"
                    text: root.shell.texts.back
                    enabled: root.shell.canGoBack
                    onClicked: root.shell.goBack()
                }
                ToolbarButton {
                    objectName: "settings.forward"
                    symbol: "chevron.right"
                    text: root.shell.texts.forward
                    enabled: root.shell.canGoForward
                    onClicked: root.shell.goForward()
                }
                Label {
                    Layout.leftMargin: 8
                    text: root.shell.searching ? root.shell.texts.search : root.shell.sectionTitle
                    font.pixelSize: SettingsStyle.bodySize
                    font.weight: Font.DemiBold
                    color: SettingsStyle.primary
                }
                Item {
                    Layout.fillWidth: true
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                Loader {
                    id: page
                    objectName: "settings.page"
                    anchors.fill: parent
                    visible: !root.shell.searching

                    function reload() {
                        page.setSource(root.shell.pageComponent, { "viewModel": root.shell.pageModel })
                    }

                    Component.onCompleted: reload()

                    Connections {
                        target: root.shell
                        function onCurrentChanged() { page.reload() }
                    }
                }
                SettingsSearchResults {
                    anchors.fill: parent
                    visible: root.shell.searching
                    shell: root.shell
                }
            }
        }
    }
}
