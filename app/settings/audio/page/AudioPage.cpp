/*
 * Registers the audio page's QML file with a factory that wires AudioSettingsModel to the app's
 * settings store, settings UI state, audio devices and effective input microphone.
 */
#include "app/settings/audio/AudioSettingsModel.h"
#include "app/settings/pages/PageRegistry.h"
#include "app/shell/AppModel.h"

namespace orvane::settings {

void registerAudioPage(PageRegistry& registry)
{
    registry.add(ui::SettingsSection::audio,
        {QUrl(QStringLiteral("qrc:/qt/qml/OrvaneAudioPage/AudioPage.qml")), [](PageServices& services) {
             AppModel& app = services.app;
             return std::make_unique<AudioSettingsModel>(AudioSettingsModel::Services{app.settingsStore(),
                 app.ui().settings, services.environment.audioDevices, [&app] { return app.effectiveInputUID(); }});
         }});
}

} // namespace orvane::settings
