pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import TarvikSettingsUI

// The history screen: toolbar, notices, the day-grouped list (or the empty
// state), a divider and the statistics line, with the delete-all and the
// retention questions.
Rectangle {
    id: view

    required property var viewModel

    implicitWidth: 760
    implicitHeight: 560
    color: SettingsStyle.pageBackground

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        HistoryToolbar {
            viewModel: view.viewModel
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 14
            Layout.bottomMargin: 4
        }

        Text {
            objectName: "history.notice"
            visible: view.viewModel.notice !== ""
            text: view.viewModel.notice
            color: SettingsStyle.orange
            font.pixelSize: SettingsStyle.captionSize
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 4
        }

        HistoryEmptyState {
            visible: view.viewModel.empty
            text: view.viewModel.emptyText
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        HistoryList {
            visible: !view.viewModel.empty
            viewModel: view.viewModel
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        Rectangle {
            color: SettingsStyle.divider
            implicitHeight: 1
            Layout.fillWidth: true
        }

        Text {
            objectName: "history.statistics"
            text: view.viewModel.statistics
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            color: SettingsStyle.secondary
            font.pixelSize: SettingsStyle.captionSize
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 8
            Layout.bottomMargin: 8
        }
    }

    // The questions are made while they are asked: an opening that asks
    // nothing makes neither.
    Instantiator {
        active: view.viewModel.showClearConfirm
        delegate: HistoryQuestion {
            parent: view
            objectName: "history.clearQuestion"
            shown: view.viewModel.showClearConfirm
            title: "Удалить всю историю? Тексты и аудио будут стёрты без возможности восстановления."
            actionText: "Удалить всё"
            onAccepted: view.viewModel.confirmClear()
            onDismissed: view.viewModel.dismissClear()
        }
    }

    Instantiator {
        active: view.viewModel.retentionQuestionShown
        delegate: HistoryQuestion {
            parent: view
            objectName: "history.retentionQuestion"
            shown: view.viewModel.retentionQuestionShown
            title: view.viewModel.retentionQuestionTitle
            message: view.viewModel.retentionQuestionMessage
            actionText: "Удалить записи"
            onAccepted: view.viewModel.confirmRetention()
            onDismissed: view.viewModel.cancelRetention()
        }
    }
}
