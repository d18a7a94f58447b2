/*
 * Adapts the root model to the status menu. Reads go straight to the model or its parts, and
 * actions call the model or the optional Actions. Four observers, on the overlay model, the
 * settings store, the root model and the model manager, feed one status list for the tray icon.
 * The constructor registers them and the destructor removes them with the stored ids, so the model
 * and all four sources must outlive this host.
 */
#include "app/shell/AppMenuHost.h"

namespace orvane {

AppMenuHost::AppMenuHost(AppModel& app, Actions actions)
    : app_(app)
    , actions_(std::move(actions))
{
    using OverlayField = overlay::OverlayModel::Field;
    using Change = overlay::OverlayModel::Change;
    // Only the didChange notice of the phase field is passed on; every other overlay field and
    // notice is dropped, so frequent pill updates do not wake the tray icon.
    overlayObserver_ = app_.overlay().model().addObserver([this](OverlayField field, Change change) {
        if (field == OverlayField::phase && change == Change::didChange)
            statusObservers_.notify();
    });
    settingsObserver_ = app_.settingsStore().addObserver([this] { statusObservers_.notify(); });
    appObserver_ = app_.addObserver([this](AppModel::Field field) {
        // The recent records are read when the menu opens; the icon does not show them.
        if (field != AppModel::Field::recent)
            statusObservers_.notify();
    });
    // Any model manager field counts, so every engine status change refreshes the icon.
    modelsObserver_ = app_.models().addObserver([this](ModelManager::Field) { statusObservers_.notify(); });
}

// Each observer is removed from the object it was added to, using the id kept at construction; the
// model must still be alive here.
AppMenuHost::~AppMenuHost()
{
    app_.overlay().model().removeObserver(overlayObserver_);
    app_.settingsStore().removeObserver(settingsObserver_);
    app_.removeObserver(appObserver_);
    app_.models().removeObserver(modelsObserver_);
}

AppSettings AppMenuHost::settings() const
{
    return app_.currentSettings();
}

void AppMenuHost::setSettings(const AppSettings& settings)
{
    app_.settingsStore().set(settings);
}

const std::vector<HistoryRecord>& AppMenuHost::recent() const
{
    return app_.recent();
}

std::optional<std::string> AppMenuHost::healthProblem() const
{
    return app_.healthProblem();
}

overlay::OverlayModel::Phase AppMenuHost::overlayPhase() const
{
    return app_.overlay().model().phase();
}

DictationState AppMenuHost::dictationState() const
{
    return app_.controller().state();
}

ModelManager::Status AppMenuHost::engineStatus(const std::string& engineID) const
{
    return app_.models().status(engineID);
}

// None when the model manager has no info for that id, for example an engine missing from the
// catalog.
std::optional<std::string> AppMenuHost::engineName(const std::string& engineID) const
{
    if (const EngineInfo* info = app_.models().info(engineID))
        return info->name;
    return std::nullopt;
}

void AppMenuHost::startDictation()
{
    // This is the same call startOrStopFromMenu makes in the idle state, but here it does not
    // check the controller's state first.
    app_.controller().start(std::nullopt, false);
}

void AppMenuHost::stopDictation()
{
    app_.controller().stop();
}

void AppMenuHost::pasteLast()
{
    app_.controller().pasteLast();
}

void AppMenuHost::transcribeFile(const std::string& path)
{
    app_.transcribeFile(path);
}

void AppMenuHost::fixHealthProblem()
{
    app_.openHealthFix();
}

void AppMenuHost::openDictionary()
{
    app_.openDictionary();
}

void AppMenuHost::openHistory(const std::optional<Uuid>& record)
{
    app_.openHistory(record);
}

void AppMenuHost::openSettings()
{
    // The settings window as it was left: its section is not changed.
    app_.activateApplication();
    // The window is opened without changing its section, unlike openDictionary and openHealthFix,
    // which move the settings navigation first.
    app_.openWindow("settings");
}

void AppMenuHost::showReleaseNotes()
{
    // Each action may be empty; then the item does nothing.
    if (actions_.showReleaseNotes)
        actions_.showReleaseNotes();
}

void AppMenuHost::checkForUpdates()
{
    if (actions_.checkForUpdates)
        actions_.checkForUpdates();
}

void AppMenuHost::quit()
{
    if (actions_.quit)
        actions_.quit();
}

int AppMenuHost::observeStatus(std::function<void()> changed)
{
    // The returned id is the only way to unsubscribe through removeStatusObserver.
    return statusObservers_.add(std::move(changed));
}

void AppMenuHost::removeStatusObserver(int id)
{
    statusObservers_.remove(id);
}

} // namespace orvane
