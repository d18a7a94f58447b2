/*
 * Builds the root object graph from the environment and implements the root model's main-thread
 * helpers, health checks and window-opening actions. The environment is moved into environment_
 * first, and the later members are built from that stored copy. The constructor then wires the
 * permission and history notices and creates the overlay presenter and the dictation controller,
 * which need the rest of the model in place. alive_ points at the model until the destructor nulls
 * it, and every posted closure checks it through a weak pointer before touching the model. Store
 * work goes through onHistory, to the environment's executor or to a private serial queue.
 */
#include "app/shell/AppModel.h"

#include <atomic>
#include <set>

#include "core/diagnostics/ErrorReporter.h"
#include "core/diagnostics/Log.h"
#include "core/settings/MicPriority.h"
#include "core/text/DictionaryLearning.h"
#include "core/updates/Updates.h"
#include "platform/input/MissingPermissions.h"

namespace orvane {

namespace {

// The pill as the dictation controller drives it, when the composition root
// gives no presenter of its own.
class DirectOverlay final : public OverlayPresenting {
public:
    // Keeps only a reference, so the overlay controller must outlive it; every method forwards
    // unchanged to the controller.
    explicit DirectOverlay(overlay::OverlayController& overlay)
        : overlay_(overlay)
    {
    }
    OverlayModel& model() override { return overlay_.model(); }
    void update(OverlayModel::Phase phase) override { overlay_.update(phase); }
    void hide() override { overlay_.hide(); }
    void hide(double afterSeconds) override { overlay_.hide(afterSeconds); }
    void setAnchor(const std::optional<FocusContext>& context, OverlayAnchor preference) override
    {
        overlay_.setAnchor(context, preference);
    }

private:
    overlay::OverlayController& overlay_;
};

std::vector<std::shared_ptr<EngineBackend>> backendsOf(const AppEnvironment& environment)
{
    // With no engineBackends hook the model manager starts with an empty list of engines.
    return environment.engineBackends ? environment.engineBackends() : std::vector<std::shared_ptr<EngineBackend>>{};
}

HotkeyManager::Reporter hotkeyReporter()
{
    // Hotkey problems become warnings that are reported at most once per launch, under the group
    // the hotkey manager passes.
    return [](std::string_view message, std::string_view group) {
        ErrorReporter::report(message, ErrorReporter::Level::warning, group, {}, ReportPolicy::oncePerLaunch);
    };
}

} // namespace

// Members are initialized in declaration order, and environment_ comes first; the others must read
// environment_, not the moved-from parameter.
AppModel::AppModel(AppEnvironment environment)
    : environment_(std::move(environment))
    , settingsStore_(environment_.defaults, environment_.main)
    , permissionAccess_(environment_.permissionProbe, environment_.defaults, environment_.main)
    , permissions_({SystemPermission::microphone, SystemPermission::accessibility, SystemPermission::speechRecognition},
          permissionAccess_, environment_.main)
    , models_(backendsOf(environment_), environment_.main, environment_.work)
    , modelLists_(environment_.defaults, environment_.keys, environment_.mainThread)
    , overlay_(environment_.overlayDesktop, environment_.main)
    , hotkeys_(environment_.hotkeyTap, environment_.main, hotkeyReporter())
    , history_(environment_.supportDirectory)
    , historyAudioDirectory_(environment_.supportDirectory / "Sessions")
    , ui_(environment_.defaults, environment_.onboardingSteps)
    , alive_(std::make_shared<AppModel*>(this))
{
    // Only a status change the monitor reports becomes a permissions notice.
    permissions_.setOnChange([this] { observers_.notify(Field::permissions); });
    // Told on whatever thread changed the store, which may still work while
    // the model goes: one notice at a time goes to the main thread.
    history_.setChangeHandler([weak = std::weak_ptr<AppModel*>(alive_), main = &environment_.main,
                                  posted = std::make_shared<std::atomic<bool>>(false)] {
        // The shared flag allows one pending post at a time: three changes arriving before the
        // main thread runs give one history notice, and clearing the flag first lets a later
        // change post again.
        if (posted->exchange(true))
            return;
        main->post([weak, posted] {
            *posted = false;
            // The lock fails once alive_ is freed, and the pointer is null once the destructor
            // ran, so a late notice is dropped.
            if (auto alive = weak.lock(); alive && *alive)
                (*alive)->observers_.notify(Field::history);
        });
    });
    // The private queue exists only when there is no executor; onHistory depends on exactly one of
    // them being set.
    if (!environment_.historyExecutor)
        historyQueue_ = std::make_unique<SerialQueue>("orvane.history");
    overlayPresenter_ = environment_.overlayPresenter ? environment_.overlayPresenter(overlay_)
                                                      : std::make_unique<DirectOverlay>(overlay_);
    // The deps hook receives the model itself, so it runs after the other members exist; without a
    // hook the controller gets default-constructed deps.
    DictationDeps deps = environment_.dictationDeps ? environment_.dictationDeps(*this) : DictationDeps{};
    controller_ = std::make_unique<DictationController>(*this, *overlayPresenter_, std::move(deps), environment_.main);
}

AppModel::~AppModel()
{
    *alive_ = nullptr;
    if (maintenanceTimer_)
        environment_.main.cancel(*maintenanceTimer_);
    // Work still queued for the history store ends before the store goes.
    historyQueue_.reset();
}

void AppModel::onMain(std::function<void(AppModel&)> work)
{
    std::weak_ptr<AppModel*> weak = alive_;
    environment_.main.post([weak, work = std::move(work)] {
        if (auto alive = weak.lock(); alive && *alive)
            work(**alive);
    });
}

void AppModel::onHistory(std::function<void()> work)
{
    if (environment_.historyExecutor)
        environment_.historyExecutor(std::move(work));
    else
        historyQueue_->post(std::move(work));
}

void AppModel::setHotkeyTapActive(bool active)
{
    // A repeated value sends no notice.
    if (active == hotkeyTapActive_)
        return;
    hotkeyTapActive_ = active;
    observers_.notify(Field::hotkeyTapActive);
}

void AppModel::setRecent(std::vector<HistoryRecord> records)
{
    // The whole list is compared, so an identical refresh does not notify observers of recent.
    if (records == recent_)
        return;
    recent_ = std::move(records);
    observers_.notify(Field::recent);
}

std::optional<std::string> AppModel::permissionProblem()
{
    return missingPermissionsDescription(permissions_.isGranted(SystemPermission::microphone),
        permissions_.isGranted(SystemPermission::accessibility));
}

std::optional<std::string> AppModel::healthProblem()
{
    // Checks run in a fixed order and the first problem wins: a missing permission hides a dead
    // hotkey tap, which hides an engine that is not ready.
    if (auto problem = permissionProblem())
        return problem;
    // The X11 tap fails only where the X server cannot be reached or lacks
    // XInput 2: no permission brings it back.
    if (!hotkeyTapActive_)
        return "Горячая клавиша не работает — нужен сеанс X11 с XInput 2";
    const AppSettings settings = settingsStore_.settings();
    // An empty id never counts. A status that is usable or still preparing does, so a model that
    // is loading raises no problem; either the active or the fallback engine is enough.
    auto usable = [&](const std::string& id) {
        if (id.empty())
            return false;
        const auto status = models_.status(id);
        return status.isUsable() || status.kind() == ModelManager::Status::Case::preparing;
    };
    if (usable(settings.recognition.activeEngineID) || usable(settings.recognition.fallbackEngine))
        return std::nullopt;
    return "Модель распознавания не готова — открой Настройки → Модели";
}

void AppModel::openPermissions()
{
    // The flow is moved before the window opens, so the window shows the permissions step.
    ui_.onboarding.flow().go(permissionsStep);
    activateApplication();
    openWindow("onboarding");
}

void AppModel::openHealthFix()
{
    // Uses the same order as healthProblem so the fix matches the problem shown. The final call to
    // healthProblem leaves only the engine case, so the models page opens, and without a problem
    // nothing happens.
    if (permissionProblem()) {
        openPermissions();
        return;
    }
    if (!hotkeyTapActive_) {
        // The desktop's help for the keyboard input the tap needs.
        permissionAccess_.openSettings(SystemPermission::inputMonitoring);
        return;
    }
    if (!healthProblem())
        return;
    ui_.settings.navigation.go(ui::SettingsSection::models);
    activateApplication();
    openWindow("settings");
}

void AppModel::openDictionary()
{
    ui_.settings.navigation.go(ui::SettingsSection::dictionary);
    activateApplication();
    openWindow("settings");
}

void AppModel::openHistory(const std::optional<Uuid>& record)
{
    // Clearing the query happens every time. expandedRecordID is set only for a given record, so
    // passing none keeps the earlier expansion.
    ui_.history.query.set("");
    ui_.history.focusedRecordID.set(record);
    if (record)
        ui_.history.expandedRecordID.set(record);
    activateApplication();
    openWindow("history");
}

std::optional<std::string> AppModel::effectiveInputUID()
{
    // Passes the stored priority list and the set of connected input UIDs to MicPriority::pick,
    // and returns whatever it picks.
    std::set<std::string> connected;
    for (const auto& device : environment_.audioDevices.inputDevices())
        connected.insert(device.uid);
    return MicPriority::pick(settingsStore_.settings().audio.micPriority, connected);
}

void AppModel::learn(const std::vector<LearnedWord>& words)
{
    // Works on a copy of the settings and writes the whole copy back after merging the words into
    // its dictionary.
    AppSettings next = settingsStore_.settings();
    orvane::learn(next.text.dictionary, words);
    settingsStore_.set(std::move(next));
}

void AppModel::startOrStopFromMenu()
{
    switch (controller_->state()) {
    case DictationState::idle: controller_->start(std::nullopt, false); break;
    case DictationState::recording: controller_->stop(); break;
    case DictationState::processing:
        // Nothing can start or stop now; the pill says why instead of
        // leaving the click unanswered.
        overlayPresenter_->model().setMessage(std::string(busyProcessingMessage));
        Log::info("Запись из меню не начата: идёт обработка");
        break;
    }
}

void AppModel::transcribeFile(const std::filesystem::path& file)
{
    controller_->transcribeFile(file);
}

void AppModel::shutDown()
{
    // Order: the running dictation is cancelled with true, processing is abandoned, and the
    // effects' restoreAll runs when the deps have effects; pending settings are written last, even
    // when there is no controller.
    if (controller_) {
        controller_->cancel(true);
        controller_->abandonProcessing();
        if (controller_->deps().effects)
            controller_->deps().effects->restoreAll();
    }
    settingsStore_.saveNow();
}

void AppModel::resetGesture()
{
    hotkeys_.resetGesture();
}

void AppModel::setGestureRecordingWithoutPress()
{
    hotkeys_.gesture.adoptRecording();
}

void AppModel::refreshPermissions()
{
    permissions_.refresh();
}

MicrophonePermission AppModel::microphonePermission()
{
    switch (permissions_.status(SystemPermission::microphone)) {
    case PermissionStatus::granted: return MicrophonePermission::granted;
    case PermissionStatus::denied: return MicrophonePermission::denied;
    case PermissionStatus::notDetermined: break;
    }
    // notDetermined, and any status the switch does not list, map to notDetermined.
    return MicrophonePermission::notDetermined;
}

void AppModel::requestMicrophonePermission()
{
    permissions_.requestOrOpenSettings(SystemPermission::microphone);
}

std::shared_ptr<StreamingTranscriptionEngine> AppModel::streamingEngine(const AppSettings& settings)
{
    return models_.streamingEngine(settings);
}

std::unique_ptr<LiveChunkedTranscription> AppModel::liveTranscription(const AppSettings& settings)
{
    return models_.liveTranscription(settings);
}

void AppModel::openWindow(const std::string& identifier)
{
    // Without a handler set at launch nothing opens.
    if (openWindowHandler)
        openWindowHandler(identifier);
}

void AppModel::activateApplication()
{
    if (environment_.hooks.activateApplication)
        environment_.hooks.activateApplication();
}

void AppModel::appBecameIdle()
{
    // Without an update checker this does nothing.
    if (environment_.updates)
        environment_.updates->appBecameIdle();
}

} // namespace orvane
