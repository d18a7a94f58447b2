import QtQuick
import TarvikOnboardingUI

// The first-run window's content: the guide's shell with the page of the current step.
OnboardingShell {
    id: view

    required property var viewModel

    flow: viewModel
    Component.onCompleted: {
        viewModel.appeared();
        pages.show();
    }

    Loader {
        id: pages

        property string shown: ""

        // Loads the current step's page (WelcomePage.qml, …) when the step changes.
        function show() {
            const page = view.viewModel.page;
            if (page === shown)
                return;
            shown = page;
            setSource(page.charAt(0).toUpperCase() + page.slice(1) + "Page.qml", { viewModel: view.viewModel });
        }

        anchors.fill: parent

        Connections {
            target: view.viewModel
            function onFlowChanged() {
                pages.show();
            }
        }
    }
}
