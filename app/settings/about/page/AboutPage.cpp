/*
 * Builds the About settings page's model and registers it with its QML file. makeModel gathers
 * what AboutSettingsModel needs from the app and its environment: a usage-statistics reader over
 * the full stored history, a history-change subscription, the engine catalog with cloud flags and
 * prices, the clock, the version and several folders, and update controls that tolerate a missing
 * updater. The statistics reader hands its result back through the main scheduler, so the page's
 * callback runs there.
 */
#include "app/settings/about/AboutSettingsModel.h"
#include "app/settings/pages/PageRegistry.h"
#include "app/shell/AppModel.h"
#include "core/diagnostics/Log.h"
#include "core/services/EngineCatalog.h"
#include "core/updates/Updates.h"

#include <QDesktopServices>
#include <QUrl>

namespace orvane::settings {

namespace {

// One entry per catalog engine, in catalog order, carrying only what the statistics need: the id,
// whether it runs in the cloud, and its price per minute.
std::vector<UsageStats::Engine> engines()
{
    std::vector<UsageStats::Engine> list;
    for (const auto& info : EngineCatalog::all())
        list.push_back({info.id, info.isCloud(), info.pricePerMinute});
    return list;
}

std::unique_ptr<QObject> makeModel(PageServices& services)
{
    AppModel& app = services.app;
    const AppEnvironment& environment = services.environment;
    Updates* updates = environment.updates;
    const std::vector<UsageStats::Engine> catalog = engines();
    Scheduler* main = &environment.main;
    // The members are positional, so their order must match the declaration of
    // AboutSettingsModel::Services.
    AboutSettingsModel::Services about{app.settingsStore(), app.ui(),
        // Over the whole stored history, not the few recent records the root model keeps.
        [&app, main, catalog](Date monthStart, std::function<void(AboutRules::Statistics)> done) {
            HistoryStore* store = &app.history();
            app.onHistory([store, main, catalog, monthStart, done = std::move(done)] {
                // The statistics are computed wherever onHistory runs this task, then moved into
                // done once the main scheduler runs the posted task.
                auto read = std::make_shared<AboutRules::Statistics>(AboutRules::statistics(*store, monthStart, catalog));
                main->post([read, done] { done(std::move(*read)); });
            });
        },
        [&app](std::function<void()> handler) -> std::function<void()> {
            const auto id = app.addObserver([handler = std::move(handler)](AppModel::Field field) {
                if (field == AppModel::Field::history)
                    handler();
            });
            // The returned closure unregisters the observer; it refers to app, so it must run
            // while app still exists.
            return [&app, id] { app.removeObserver(id); };
        },
        catalog, [] { return Dates::now(); }, app.version(), Log::directory(), environment.supportDirectory,
        environment.defaults.file().empty() ? std::filesystem::path() : environment.defaults.file().parent_path(),
        [](const std::filesystem::path& folder) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
        },
        environment.hooks.activateApplication,
        [&app](const std::string& id) {
            if (app.openWindowHandler)
                app.openWindowHandler(id);
        },
        [updates] { return Updates::running(updates); },
        [updates] { return updates && updates->automaticallyChecks(); },
        [updates](bool on) {
            if (updates)
                updates->setAutomaticallyChecks(on);
        },
        [updates] {
            if (updates)
                updates->checkForUpdates();
        },
        environment.hooks.showReleaseNotes};
    return std::make_unique<AboutSettingsModel>(std::move(about));
}

} // namespace

void registerAboutPage(PageRegistry& registry)
{
    registry.add(ui::SettingsSection::about,
        {QUrl(QStringLiteral("qrc:/qt/qml/OrvaneAboutPage/AboutPage.qml")), &makeModel});
}

} // namespace orvane::settings
