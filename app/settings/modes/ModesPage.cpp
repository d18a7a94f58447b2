// The modes page in the settings window: its view-model over the root model,
// with the readiness of engines and language models, the language-model
// menus and the key fields of the models page.

#include <memory>

#include <QUrl>

#include "app/settings/helpers/RunningApps.h"
#include "app/settings/hotkey/HotkeyCapture.h"
#include "app/settings/hotkey/HotkeyFieldModel.h"
#include "app/settings/models/AIModelMenuModel.h"
#include "app/settings/models/APIKeyFieldModel.h"
#include "app/settings/models/KeyChecks.h"
#include "app/settings/models/KeyValidator.h"
#include "app/settings/models/ModelPickerModel.h"
#include "app/settings/modes/ModesPageModel.h"
#include "app/settings/pages/PageRegistry.h"
#include "app/shell/AppModel.h"
#include "engines/services/LLMFactory.h"

namespace orvane::settings {

namespace {

// What the page's services hold for as long as the page's view-model lives.
struct ModesHost {
    // checks takes a reference to validator, so validator has to be declared before it; members
    // are built in declaration order.
    ModesHost(AppModel& app, const AppEnvironment& environment)
        : validator(environment.mainThread)
        , checks(environment.keys, app.ui().settings, validator, [&app] { app.models().invalidate(); })
        , llms(environment.keys)
    {
    }
    ServiceKeyValidator validator;
    // A key check invalidates the model manager so engine readiness is read again.
    KeyChecks checks;
    LLMFactory llms;
};

modes::ModesServices servicesFor(AppModel& app, const AppEnvironment& environment)
{
    // Shared with the lambdas that need the validator, checks or factory, so these live as long as
    // any copy of the services. app and environment are captured by reference and must outlive the
    // services.
    auto host = std::make_shared<ModesHost>(app, environment);
    modes::ModesServices services;
    services.engineInfo = [&app](const std::string& id) { return app.models().info(id); };
    services.engineReady = [&app](const std::string& id) {
        using Case = ModelManager::Status::Case;
        const Case kind = app.models().status(id).kind();
        // An engine that is still preparing, or ready with a note, counts as ready.
        return kind == Case::ready || kind == Case::readyWithNote || kind == Case::preparing;
    };
    services.llmReadiness = [host](std::string_view id) { return host->llms.readiness(id); };
    // Registers an observer and returns the function that removes it; the caller keeps it to
    // unsubscribe.
    services.watchEngines = [&app](std::function<void()> changed) -> std::function<void()> {
        const auto id = app.models().addObserver([changed](ModelManager::Field) { changed(); });
        return [&app, id] { app.models().removeObserver(id); };
    };
    services.makeModelMenu = [&app](const QString& menuID, modes::ModesServices::PickHandler onPick,
                                 QObject* parent) -> QObject* {
        return new AIModelMenuModel(app.modelLists(), app.ui().settings, menuID, std::move(onPick), parent);
    };
    services.showModelChoice = [](QObject* menu, const std::string& providerID, const std::string& model) {
        // The cast holds only for objects made by makeModelMenu above.
        static_cast<AIModelMenuModel*>(menu)->setChoice(providerID, model);
    };
    services.makeModelPicker = [&app](const EngineInfo& engine, std::function<std::string()> selection,
                                   modes::ModesServices::ModelPick onPick, QObject* parent) -> QObject* {
        return new ModelPickerModel(
            app.modelLists(), ModelPickerModel::Source::of(engine), std::move(selection), std::move(onPick), parent);
    };
    // The picker reads the selection through its getter; this only tells it to read again.
    services.showModelPick = [](QObject* picker) { static_cast<ModelPickerModel*>(picker)->selectionChanged(); };
    // Each key field shares the host's checks, so all fields of the page validate through one
    // validator.
    services.makeKeyField = [&app, host](const QString& providerID, const QString& keyURL, QObject* parent) -> QObject* {
        return new APIKeyFieldModel(host->checks, app.ui().settings, providerID, keyURL, parent);
    };
    services.makeHotkeyField = [&app](modes::ModesServices::HotkeySlot slot, QObject* parent) -> QObject* {
        HotkeyFieldModel::Options options{slot.allowNone, slot.placeholder, true, slot.hint};
        // Wraps onChange so the field's handler can take the spec by value.
        return new HotkeyFieldModel(app, HotkeyCapture::shared(), slot.id, options, std::move(slot.spec),
            [onChange = std::move(slot.onChange)](std::optional<HotkeySpec> spec) { onChange(spec); }, parent);
    };
    // Without installed applications, iconSource stays empty.
    if (InstalledApplications* installed = environment.installedApplications)
        services.iconSource = [installed](const std::string& bundleID) { return appIconSource(*installed, bundleID); };
    // runningApps needs both running windows and installed applications; otherwise it stays empty.
    if (environment.runningWindows && environment.installedApplications) {
        services.runningApps = [&environment] {
            return runningApps(*environment.runningWindows, *environment.installedApplications);
        };
    }
    return services;
}

} // namespace

void registerModesPage(PageRegistry& registry)
{
    // Each page model gets its services from a fresh servicesFor call, so a new host is built
    // every time the page's model is created.
    registry.add(ui::SettingsSection::modes,
        {QUrl(QStringLiteral("qrc:/qt/qml/OrvaneModesPage/ModesPage.qml")), [](PageServices& page) {
             return std::make_unique<modes::ModesPageModel>(page.app.settingsStore(), page.app.ui().settings,
                 servicesFor(page.app, page.environment));
         }});
}

} // namespace orvane::settings
