pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TarvikSettingsUI

// The guide's two panes, 780 × 560: the steps on the left (reached ones can be
// opened), the current page on the right above a footer with Back, the step
// counter and Next (Done on the last step). `flow` is the guide's view-model:
// steps [{title, symbol, tint, reached, done, current, reachable,
// whyUnreachable}],
// showsBack, counterText, nextTitle, canGoNext; open(i), back(), next().
Rectangle {
    id: shell

    required property var flow
    default property alias content: page.data

    implicitWidth: 780
    implicitHeight: 560
    color: SettingsStyle.pageBackground

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.preferredWidth: 210
            Layout.fillHeight: true
            color: SettingsStyle.sidebarBackground

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 10
                spacing: 2

                AppHeader {
                    subtitle: "Первая настройка"
                    Layout.leftMargin: 8
                    Layout.rightMargin: 8
                    Layout.topMargin: 6
                    Layout.bottomMargin: 14
                }
                Repeater {
                    model: shell.flow.steps

                    OnboardingStepRow {
                        required property var modelData
                        required property int index
                        objectName: "onboarding.step." + index
                        step: modelData
                        onClicked: shell.flow.open(index)
                    }
                }
                Item {
                    Layout.fillHeight: true
                }
            }
        }

        Rectangle {
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: SettingsStyle.divider
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            Item {
                id: page
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: 28
                Layout.rightMargin: 28
                Layout.topMargin: 14
                clip: true
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 28
                Layout.rightMargin: 28
                Layout.topMargin: 14
                Layout.bottomMargin: 24

                PillButton {
                    objectName: "onboarding.back"
                    visible: shell.flow.showsBack
                    text: "Назад"
                    onClicked: shell.flow.back()
                }
                Item {
                    Layout.fillWidth: true
                }
                Label {
                    text: shell.flow.counterText
                    font.pixelSize: SettingsStyle.captionSize
                    color: SettingsStyle.tertiary
                }
                Item {
                    Layout.fillWidth: true
                }
                PillButton {
                    objectName: "onboarding.next"
                    prominent: true
                    text: shell.flow.nextTitle
                    enabled: shell.flow.canGoNext
                    onClicked: shell.flow.next()
                }
            }
        }
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: shell.flow.canGoNext
        onActivated: shell.flow.next()
    }
}
