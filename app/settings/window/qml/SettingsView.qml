import QtQuick
import TarvikSettingsUI

// The settings window: the kit's shell over the window's view-model, with
// the health problem at the bottom of the sidebar.
SettingsShell {
    id: view

    required property var viewModel

    shell: viewModel
    footer: HealthFooter {
        viewModel: view.viewModel
    }
}
