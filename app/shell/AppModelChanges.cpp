// The root model's reactions to settings changes, its housekeeping and the
// state every error report carries.

#include <algorithm>
#include <set>

#include "app/shell/AppModel.h"
#include "app/shell/ReportState.h"
#include "core/queries/SettingsQueries.h"
#include "core/services/EngineCatalog.h"
#include "core/settings/MicPriority.h"
#include "platform/LaunchAtLogin.h"

namespace orvane {

namespace {

bool hotkeysDiffer(const AppSettings& a, const AppSettings& b)
{
    // Compares exactly the fields whose change makes settingsChanged call hotkeys_.configure: main
    // key, style, mode list, active mode, paste-last and revert keys.
    return a.hotkeys.main != b.hotkeys.main || a.hotkeys.style != b.hotkeys.style || a.modes.list != b.modes.list
        || a.modes.activeID != b.modes.activeID || a.hotkeys.pasteLast != b.hotkeys.pasteLast
        || a.hotkeys.revert != b.hotkeys.revert;
}

std::vector<std::optional<LanguageSet>> modeLanguages(const AppSettings& settings)
{
    // One entry per mode in list order, so reordering the modes or changing any mode's language
    // makes two results differ.
    std::vector<std::optional<LanguageSet>> languages;
    for (const auto& mode : settings.modes.list)
        languages.push_back(mode.language);
    return languages;
}

bool isAggregateDevice(const KnownMic& mic)
{
    // The first prefix is checked on both id and name, the second on the id only; matching entries
    // are erased from the stored priority before each merge.
    return mic.id.starts_with("CADefaultDeviceAggregate") || mic.name.starts_with("CADefaultDeviceAggregate")
        || mic.id.starts_with("VPAUAggregateAudioDevice");
}

} // namespace

void AppModel::settingsChanged(const AppSettings& old, const AppSettings& current)
{
    // Each reaction runs only when its inputs changed, except the Chromium accessibility hook,
    // which gets the current value on every call.
    const auto& hooks = environment_.hooks;
    if (hotkeysDiffer(old, current))
        hotkeys_.configure(current);
    if (hooks.setEnhancedChromiumAccessibility)
        hooks.setEnhancedChromiumAccessibility(current.insertion.enhancedAccessibilityForChromium);
    if (overlay_.model().style() != current.overlay.style)
        overlay_.model().setStyle(current.overlay.style);
    // Any difference between the two lists prewarms every engine now in use, not only the ones
    // that were added.
    if (SettingsQueries::engineIDsInUse(old) != SettingsQueries::engineIDsInUse(current))
        prewarmEnginesInUse(current);
    if (old.recognition.language != current.recognition.language || modeLanguages(old) != modeLanguages(current))
        onMain([current](AppModel& model) { model.models_.refreshStatuses(current); });
    if (old.general.sendErrorReports != current.general.sendErrorReports && hooks.setReportsEnabled)
        hooks.setReportsEnabled(current.general.sendErrorReports);
    if (old.general.launchAtLogin != current.general.launchAtLogin) {
        // Autostart is set first; syncLaunchAtLogin then writes back the state that was actually
        // applied.
        LaunchAtLogin::setEnabled(environment_.autostart, current.general.launchAtLogin);
        syncLaunchAtLogin();
    }
    // A lowered retention deletes records for good. While the user still
    // moves the picker nothing is purged: the next maintenance run, a full
    // interval after the last change, applies the value the user settled on.
    if (old.history.textRetentionDays != current.history.textRetentionDays
        || old.history.audioRetentionDays != current.history.audioRetentionDays)
        scheduleMaintenanceTimer();
}

void AppModel::syncLaunchAtLogin()
{
    const bool wanted = settingsStore_.settings().general.launchAtLogin;
    // When the applied state differs from the wanted one, the setting is changed to match it:
    // wanted true but applied false stores false.
    const bool actual = LaunchAtLogin::applyDefaultOnce(
        environment_.autostart, environment_.defaults, wanted, launchAtLoginAppliedKey);
    if (actual != wanted)
        settingsStore_.update([actual](AppSettings& s) { s.general.launchAtLogin = actual; });
}

void AppModel::refreshKnownMics()
{
    // Each connected device is stamped with the same now, which is also passed to the merge.
    const Date now = environment_.main.clock().now();
    std::vector<KnownMic> connected;
    for (const auto& device : environment_.audioDevices.inputDevices())
        connected.push_back({device.uid, device.name, device.isBluetooth, now});
    std::vector<KnownMic> known = settingsStore_.settings().audio.micPriority;
    std::erase_if(known, isAggregateDevice);
    std::vector<KnownMic> merged = MicPriority::merge(std::move(known), connected, now);
    // The settings are written only when the merge changed the list, so an unchanged device set
    // causes no settings update.
    if (merged != settingsStore_.settings().audio.micPriority)
        settingsStore_.update([&merged](AppSettings& s) { s.audio.micPriority = std::move(merged); });
}

void AppModel::prewarmEnginesInUse(const AppSettings& settings)
{
    for (const auto& id : SettingsQueries::engineIDsInUse(settings))
        models_.prewarm(id, SettingsQueries::effectiveForEngine(settings, id));
}

void AppModel::runMaintenance()
{
    const AppSettings settings = settingsStore_.settings();
    const Date now = environment_.main.clock().now();
    // Clamped to 0 through 1 << 20 (1048576) before the cast to int: a negative retention becomes
    // 0, and a huge one becomes 1048576.
    const auto textDays = static_cast<int>(std::clamp<std::int64_t>(settings.history.textRetentionDays, 0, 1 << 20));
    const auto audioDays = static_cast<int>(std::clamp<std::int64_t>(settings.history.audioRetentionDays, 0, 1 << 20));
    // The store's work runs on its own queue; the records come back to the
    // main thread, where they are taken only while the model still exists.
    std::weak_ptr<AppModel*> weak = alive_;
    Scheduler* main = &environment_.main;
    HistoryStore* history = &history_;
    // Captures pointers and values, not this: purge and newest run on the history queue, and the
    // new recent list comes back through a main-thread post that the weak check drops once the
    // model is gone.
    onHistory([weak, main, history, textDays, audioDays, now] {
        history->purge(textDays, audioDays, now);
        main->post([weak, records = history->newest(recentRecordCount)]() mutable {
            if (auto alive = weak.lock(); alive && *alive)
                (*alive)->setRecent(std::move(records));
        });
    });
    const auto inUse = SettingsQueries::engineIDsInUse(settings);
    // The model manager unloads idle models after the configured minutes, sparing every engine id
    // in use.
    models_.unloadIdle(settings.recognition.unloadModelAfterMinutes, std::set<std::string>(inUse.begin(), inUse.end()));
}

void AppModel::scheduleMaintenanceTimer()
{
    // Cancels the pending timer, so each call pushes maintenance a full 600 seconds out; a
    // retention change 5 minutes before the timer fires delays it by another 10 minutes.
    if (maintenanceTimer_)
        environment_.main.cancel(*maintenanceTimer_);
    std::weak_ptr<AppModel*> weak = alive_;
    maintenanceTimer_ = environment_.main.after(maintenanceIntervalSeconds, [weak] {
        auto alive = weak.lock();
        if (!alive || !*alive)
            return;
        AppModel& model = **alive;
        // Cleared before rescheduling so scheduleMaintenanceTimer does not cancel the timer that
        // is running; the new timer is armed before maintenance runs, so the work repeats every
        // interval.
        model.maintenanceTimer_.reset();
        model.scheduleMaintenanceTimer();
        model.runMaintenance();
    });
}

std::map<std::string, std::string> AppModel::reportState()
{
    const AppSettings settings = settingsStore_.settings();
    auto inUse = SettingsQueries::engineIDsInUse(settings);
    // Sorted so the joined text does not depend on list order: in-use engines b and a give "a, b".
    std::sort(inUse.begin(), inUse.end());
    std::string enginesInUse;
    for (const auto& id : inUse)
        enginesInUse += (enginesInUse.empty() ? "" : ", ") + id;
    const bool granted = permissions_.isGranted(SystemPermission::microphone)
        && permissions_.isGranted(SystemPermission::accessibility);
    std::map<std::string, std::string> state{
        {"activeEngine", settings.recognition.activeEngineID},
        {"fallbackEngine", settings.recognition.fallbackEngine.empty() ? "нет" : settings.recognition.fallbackEngine},
        {"enginesInUse", enginesInUse},
        {"language", ReportState::describe(settings.recognition.language)},
        {"decodeWhileRecording", settings.recognition.decodeWhileRecording ? "true" : "false"},
        {"useVAD", settings.recognition.useVAD ? "true" : "false"},
        {"aiProvider", settings.ai.providerID},
        {"permissionsGranted", granted ? "true" : "false"},
    };
    // Adds one entry per catalog engine, under the key "status." followed by the id, whether or
    // not that engine is in use.
    for (const auto& engine : EngineCatalog::all())
        state["status." + engine.id] = ReportState::describe(models_.status(engine.id));
    return state;
}

} // namespace orvane
