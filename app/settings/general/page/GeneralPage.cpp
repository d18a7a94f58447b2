/*
 * Registers the general page: the registry gets the page's QML address and makeModel. makeModel
 * builds a GeneralSettingsModel on the app's settings store and wires in the application lists,
 * the autostart opener and three hotkey field models, which report recordings back through
 * member-function pointers.
 */
#include "app/settings/general/GeneralSettingsModel.h"
#include "app/settings/general/preview/PillPreviewTypes.h"
#include "app/settings/helpers/RunningApps.h"
#include "app/settings/hotkey/HotkeyFieldModel.h"
#include "app/settings/pages/PageRegistry.h"
#include "app/shell/AppModel.h"
#include "platform/LaunchAtLogin.h"

namespace orvane::settings {

namespace {

// Each service stays empty when something it needs is missing: running applications need both the
// window lookup and the installed-application lookup, while icons need only the latter. The
// lambdas keep raw pointers, so those objects must outlive the model.
AppOverridesModel::Services applications(const AppEnvironment& environment)
{
    RunningWindows* windows = environment.runningWindows;
    InstalledApplications* installed = environment.installedApplications;
    AppOverridesModel::Services services;
    if (windows && installed)
        services.runningApps = [windows, installed] { return runningApps(*windows, *installed); };
    if (installed) {
        services.iconSource = [installed](const std::string& bundleID) { return appIconSource(*installed, bundleID); };
    }
    return services;
}

std::unique_ptr<QObject> makeModel(PageServices& services)
{
    AppModel& app = services.app;
    auto model = std::make_unique<GeneralSettingsModel>(app.settingsStore(), applications(services.environment));
    Autostart* autostart = &services.environment.autostart;
    model->setOpenAutostartSettings([autostart] { return LaunchAtLogin::openSystemSettings(*autostart); });
    // The hotkey fields call back through this raw pointer; the model owns the fields through
    // setHotkeyFields, so it outlives them.
    GeneralSettingsModel* page = model.get();
    auto field = [&app, page](const char* id, bool allowNone, std::function<std::optional<HotkeySpec>()> spec,
                     void (GeneralSettingsModel::*recorded)(const std::optional<HotkeySpec>&)) {
        return std::make_unique<HotkeyFieldModel>(app, HotkeyCapture::shared(), QString::fromLatin1(id),
            HotkeyFieldModel::Options{allowNone, QStringLiteral("Записать клавишу"), false, {}}, std::move(spec),
            [page, recorded](std::optional<HotkeySpec> value) { (page->*recorded)(value); });
    };
    GeneralSettingsModel::HotkeyFields fields;
    // The dictation hotkey is stored without optional, so its getter wraps it and its field does
    // not allow none.
    fields.main = field("main", false,
        [&app] { return std::optional(app.settingsStore().settings().hotkeys.main); },
        &GeneralSettingsModel::mainHotkeyRecorded);
    fields.pasteLast = field("pasteLast", true, [&app] { return app.settingsStore().settings().hotkeys.pasteLast; },
        &GeneralSettingsModel::pasteLastHotkeyRecorded);
    fields.revert = field("revert", true, [&app] { return app.settingsStore().settings().hotkeys.revert; },
        &GeneralSettingsModel::revertHotkeyRecorded);
    model->setHotkeyFields(std::move(fields));
    return model;
}

} // namespace

void registerGeneralPage(PageRegistry& registry)
{
    // Links in and runs the preview types' registration before the page's QML can use them.
    usePillPreviewTypes();
    registry.add(ui::SettingsSection::general,
        {QUrl(QStringLiteral("qrc:/qt/qml/OrvaneGeneralPage/GeneralPage.qml")), &makeModel});
}

} // namespace orvane::settings
