#pragma once

// The application's one root object: builds and owns every long-lived object
// (settings store, permission monitor, model manager, model-list cache,
// overlay controller, hotkey manager, history store, dictation controller,
// the windows' UI state), keeps what several windows show (whether the hotkey works, the recent
// records), and offers what the status menu, the settings and the dictation
// controller ask of the application as a whole. Main thread only.
//
// Construction builds the object graph and starts nothing; `start()` (in
// AppModelStartup.cpp) brings it to life once per process. The reactions to
// settings changes, the maintenance and the report state are in
// AppModelChanges.cpp.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/dictation/DictationController.h"
#include "app/dictation/DictationHost.h"
#include "app/overlay/logic/OverlayController.h"
#include "app/shell/AppEnvironment.h"
#include "app/uistate/UIState.h"
#include "core/common/ObserverList.h"
#include "core/common/SerialQueue.h"
#include "core/common/Uuid.h"
#include "core/history/HistoryRecord.h"
#include "core/history/HistoryStore.h"
#include "core/settings/SettingsStore.h"
#include "core/text/LearnedWord.h"
#include "engines/manager/ModelManager.h"
#include "engines/services/ModelListCache.h"
#include "platform/Permissions.h"
#include "platform/PermissionsMonitor.h"
#include "platform/input/HotkeyManager.h"

namespace orvane {

class AppModel final : public DictationHost {
public:
    // The observable fields; `permissions` is told after the permission
    // monitor saw a status change; `history` after any stored record was
    // added, changed or removed (not only one of the recent ones), once for
    // changes that come close together.
    enum class Field { hotkeyTapActive, recent, permissions, history };
    using Observer = ObserverList<Field>::Observer;
    using ObserverId = ObserverList<Field>::Id;

    static constexpr double maintenanceIntervalSeconds = 600;
    static constexpr double consentDelaySeconds = 2.0;
    static constexpr double whatsNewDelaySeconds = 1.0;
    static constexpr double onboardingDelaySeconds = 0.4;
    static constexpr std::string_view launchAtLoginAppliedKey = "orvane.launchAtLoginApplied";
    // The onboarding's step that asks for the permissions.
    static constexpr int permissionsStep = 1;

    explicit AppModel(AppEnvironment environment);
    ~AppModel() override;
    AppModel(const AppModel&) = delete;
    AppModel& operator=(const AppModel&) = delete;

    // Once per process: applies the settings, wires the hotkeys, starts the
    // background work and the maintenance timer, decides what the user sees first.
    void start();
    bool isStarted() const { return started_; }

    SettingsStore& settingsStore() { return settingsStore_; }
    AppSettings currentSettings() const { return settingsStore_.settings(); }
    PermissionsMonitor& permissions() { return permissions_; }
    Permissions& permissionAccess() { return permissionAccess_; }
    ModelManager& models() { return models_; }
    ModelListCache& modelLists() { return modelLists_; }
    overlay::OverlayController& overlay() { return overlay_; }
    HotkeyManager& hotkeys() { return hotkeys_; }
    HistoryStore& history() override { return history_; }
    DictationController& controller() { return *controller_; }
    // The windows' transient state (settings, history, onboarding).
    ui::UIState& ui() { return ui_; }
    const std::string& version() const { return environment_.version; }
    // The platform services and hooks the model was built with (the settings pages read devices and the like).
    const AppEnvironment& environment() const { return environment_; }

    bool hotkeyTapActive() const { return hotkeyTapActive_; }
    void setHotkeyTapActive(bool active);
    // Newest first, as the history store hands them out.
    const std::vector<HistoryRecord>& recent() const { return recent_; }
    void setRecent(std::vector<HistoryRecord> records);
    ObserverId addObserver(Observer observer) { return observers_.add(std::move(observer)); }
    void removeObserver(ObserverId id) { observers_.remove(id); }

    // Opens a window by identifier ("settings", "onboarding", "history"); set at launch.
    std::function<void(const std::string&)> openWindowHandler;

    // The first thing that keeps dictation from working, or none.
    std::optional<std::string> healthProblem();
    // Each moves the window's state first (the onboarding to its permissions
    // step, the settings to the dictionary, the history to a record), then
    // activates the application and opens the window.
    void openPermissions();
    void openDictionary();
    // Opens what fixes the health problem: the permissions for a missing
    // permission, the desktop's help on keyboard input for a hotkey tap that
    // could not be installed, the models page for an engine that is not
    // ready; nothing without a problem.
    void openHealthFix();
    // Clears the search and focuses the record; a record also becomes the
    // expanded one (none keeps the one expanded before).
    void openHistory(const std::optional<Uuid>& record);
    void learn(const std::vector<LearnedWord>& words);

    // The status menu's start/stop item: starts when idle, stops a recording,
    // and while a recording is processed says in the pill why nothing happens.
    void startOrStopFromMenu();
    static constexpr std::string_view busyProcessingMessage = "Предыдущая запись ещё обрабатывается — подожди";
    // An audio file opened with the application: transcribed, its text offered in the pill.
    void transcribeFile(const std::filesystem::path& file);

    // Runs store work on the history queue, in order with the root model's
    // other store work (the history executor of the environment when given).
    void onHistory(std::function<void()> work);

    // Settings changes, maintenance and report state.
    void settingsChanged(const AppSettings& old, const AppSettings& current);
    void syncLaunchAtLogin();
    void refreshKnownMics();
    void prewarmEnginesInUse(const AppSettings& settings);
    void runMaintenance();
    std::map<std::string, std::string> reportState();

    // Quitting, a session end or SIGTERM: drops a running dictation silently,
    // abandons one being processed, puts the system's sound back and writes
    // pending settings.
    void shutDown();

    // DictationHost.
    AppSettings settings() const override { return settingsStore_.settings(); }
    void resetGesture() override;
    void setGestureRecordingWithoutPress() override;
    void refreshPermissions() override;
    MicrophonePermission microphonePermission() override;
    void requestMicrophonePermission() override;
    std::shared_ptr<StreamingTranscriptionEngine> streamingEngine(const AppSettings& settings) override;
    std::unique_ptr<LiveChunkedTranscription> liveTranscription(const AppSettings& settings) override;
    std::filesystem::path historyAudioDirectory() const override { return historyAudioDirectory_; }
    std::optional<std::string> effectiveInputUID() override;
    void openWindow(const std::string& identifier) override;
    void activateApplication() override;
    void appBecameIdle() override;
    const std::vector<HistoryRecord>& recentRecords() const override { return recent_; }
    void setRecentRecords(std::vector<HistoryRecord> records) override { setRecent(std::move(records)); }
    const EngineInfo* engineInfo(const std::string& engineID) const override { return models_.info(engineID); }

private:
    // Runs `work` on the main thread later, only while the model exists.
    void onMain(std::function<void(AppModel&)> work);
    // A missing permission (microphone, accessibility); none when both are granted.
    std::optional<std::string> permissionProblem();
    void scheduleMaintenanceTimer();
    void startHistoryTask();
    void decideFirstScreen();

    AppEnvironment environment_;
    SettingsStore settingsStore_;
    Permissions permissionAccess_;
    PermissionsMonitor permissions_;
    ModelManager models_;
    ModelListCache modelLists_;
    overlay::OverlayController overlay_;
    std::unique_ptr<OverlayPresenting> overlayPresenter_;
    HotkeyManager hotkeys_;
    HistoryStore history_;
    std::filesystem::path historyAudioDirectory_;
    std::unique_ptr<DictationController> controller_;
    ui::UIState ui_;
    bool hotkeyTapActive_ = false;
    std::vector<HistoryRecord> recent_;
    std::optional<Scheduler::TimerId> maintenanceTimer_;
    bool started_ = false;
    ObserverList<Field> observers_;
    std::shared_ptr<AppModel*> alive_;
    // Declared last: drained before anything it works on goes away.
    std::unique_ptr<SerialQueue> historyQueue_;
};

} // namespace orvane
