/*
 * Registers the models section's QML page with a factory that builds ModelsPageModel from the
 * app's services. The factory wires in the settings store, model manager, list cache, keychain and
 * settings UI state, a new key validator, and a clock that reads the main scheduler's uptime.
 */
#include <QUrl>

#include "app/settings/models/ModelsPageModel.h"
#include "app/settings/pages/PageRegistry.h"
#include "app/shell/AppModel.h"

namespace orvane::settings {

void registerModelsPage(PageRegistry& registry)
{
    registry.add(ui::SettingsSection::models,
        {QUrl(QStringLiteral("qrc:/qt/qml/OrvaneModelsPage/ModelsPage.qml")), [](PageServices& services) {
             AppModel& app = services.app;
             const AppEnvironment& environment = services.environment;
             return std::make_unique<ModelsPageModel>(ModelsPageModel::Services{app.settingsStore(), app.models(),
                 app.modelLists(), environment.keys, app.ui().settings,
                 std::make_unique<ServiceKeyValidator>(environment.mainThread),
                 [&scheduler = environment.main] { return scheduler.clock().uptime(); }});
         }});
}

} // namespace orvane::settings
