// The root model's start-up: from a built object graph to an application
// ready for dictation, once per process.

#include "app/shell/AppModel.h"
#include "core/changelog/WhatsNew.h"
#include "core/changelog/WhatsNewTracker.h"
#include "core/diagnostics/Log.h"
#include "core/updates/Updates.h"

namespace orvane {

void AppModel::start()
{
    // The started_ flag turns every call after the first into a no-op, so hooks, observers, timers
    // and the history task are set up only once per model.
    if (started_)
        return;
    started_ = true;
    const auto& hooks = environment_.hooks;
    // Every callback handed out below captures this weak pointer rather than `this`. It does its
    // work only when the pointer still locks and the AppModel* it holds is non-null, so a callback
    // that fires after the model is gone does nothing.
    std::weak_ptr<AppModel*> weak = alive_;
    // withModel wraps a function whose first parameter is AppModel& into one that takes only the
    // remaining arguments and forwards them while the model lives. For example, the dictation
    // handler below becomes a callable of (action, modeID).
    auto withModel = [weak](auto work) {
        return [weak, work](auto&&... arguments) {
            if (auto alive = weak.lock(); alive && *alive)
                work(**alive, arguments...);
        };
    };

    Log::info("Orvane запущен · версия " + environment_.version);
    // Each hook is optional: an unset hook is skipped, never called.
    if (hooks.setReportsEnabled)
        hooks.setReportsEnabled(settingsStore_.settings().general.sendErrorReports);
    if (hooks.repairAudioAfterCrash)
        hooks.repairAudioAfterCrash();
    // The manager is configured from the current settings and gets all four callbacks before
    // hotkeys_.start(), so events from the started manager find them in place.
    hotkeys_.configure(settingsStore_.settings());
    if (hooks.setEnhancedChromiumAccessibility)
        hooks.setEnhancedChromiumAccessibility(settingsStore_.settings().insertion.enhancedAccessibilityForChromium);

    hotkeys_.onDictation = withModel([](AppModel& model, HotkeyGesture::Action action, std::optional<Uuid> modeID) {
        model.controller_->handle(action, modeID);
    });
    // onEscape must return a bool, which withModel's wrapper does not, so it locks the pointer
    // itself and answers false once the model is gone.
    hotkeys_.onEscape = [weak] {
        auto alive = weak.lock();
        return alive && *alive && (*alive)->controller_->escapePressed();
    };
    hotkeys_.onCommand = withModel([](AppModel& model, HotkeyManager::Command command) {
        switch (command) {
        case HotkeyManager::Command::pasteLast: model.controller_->pasteLast(); break;
        case HotkeyManager::Command::revertAI: model.controller_->revertAI(); break;
        }
    });
    hotkeys_.onTapStateChange = withModel([](AppModel& model, bool active) { model.setHotkeyTapActive(active); });
    hotkeys_.start();
    // Reads the tap state once after start, so the model matches it even when no change has been
    // reported yet.
    setHotkeyTapActive(hotkeys_.isTapActive());

    syncLaunchAtLogin();
    // From here on, each settings change reaches settingsChanged with both the old and the new
    // settings.
    settingsStore_.setOnChange(withModel([](AppModel& model, const AppSettings& old, const AppSettings& current) {
        model.settingsChanged(old, current);
    }));
    // The overlay style is set only when it differs from the stored setting.
    if (overlay_.model().style() != settingsStore_.settings().overlay.style)
        overlay_.model().setStyle(settingsStore_.settings().overlay.style);

    refreshKnownMics();
    // Device changes are reported on the audio back-end's thread.
    Scheduler* main = &environment_.main;
    // The device callback does no work on the audio thread: it only posts to the main scheduler,
    // and the liveness check and refreshKnownMics run there.
    environment_.audioDevices.observeChanges([weak, main] {
        main->post([weak] {
            if (auto alive = weak.lock(); alive && *alive)
                (*alive)->refreshKnownMics();
        });
    });
    // The lambda holds a copy of the settings taken now, so refreshStatuses sees them as they were
    // when start ran, even if they change before the main scheduler runs it.
    onMain([settings = settingsStore_.settings()](AppModel& model) { model.models_.refreshStatuses(settings); });
    prewarmEnginesInUse(settingsStore_.settings());
    startHistoryTask();
    scheduleMaintenanceTimer();
    // After a wake, permissions are re-read and the engines in use are prewarmed again, on the
    // main scheduler, with the settings read at that moment.
    if (hooks.observeWake)
        hooks.observeWake([weak, main] {
            main->post([weak] {
                auto alive = weak.lock();
                if (!alive || !*alive)
                    return;
                (*alive)->permissions_.refresh();
                (*alive)->prewarmEnginesInUse((*alive)->settingsStore_.settings());
            });
        });
    permissions_.refresh();

    // The tracker keeps its state in environment_.defaults under the application key. The running
    // version is handed to rememberIfFresh before the first screen is chosen.
    WhatsNewTracker tracker(environment_.defaults, std::string(WhatsNewTracker::applicationKey));
    WhatsNew::rememberIfFresh(tracker, environment_.version);
    decideFirstScreen();

    // The busy callback returns false only when the model is alive and its controller is idle; a
    // model that is gone counts as busy.
    if (environment_.updates) {
        environment_.updates->setIsBusy([weak] {
            auto alive = weak.lock();
            return !alive || !*alive || (*alive)->controller_->state() != DictationState::idle;
        });
        environment_.updates->start();
    }
}

// Runs on the history side: it logs any storage error, recovers orphaned records using the time
// read here, then posts the newest recentRecordCount records back to the main scheduler. There,
// and only if the model still lives, setRecent runs before runMaintenance.
void AppModel::startHistoryTask()
{
    std::weak_ptr<AppModel*> weak = alive_;
    Scheduler* main = &environment_.main;
    HistoryStore* history = &history_;
    // The time is read on the calling thread before the task is queued, not inside the task.
    const Date now = environment_.main.clock().now();
    onHistory([weak, main, history, now] {
        if (auto error = history->storageError())
            Log::error("История: " + Log::describe(*error), ReportPolicy::always);
        const int recovered = history->recoverOrphans(now);
        if (recovered > 0)
            Log::warn("Восстановлено записей после сбоя: " + std::to_string(recovered));
        // newest() is called on the history side, and its result is moved into the posted lambda.
        // The lambda is mutable so that the records can be moved out again into setRecent.
        main->post([weak, records = history->newest(recentRecordCount)]() mutable {
            auto alive = weak.lock();
            if (!alive || !*alive)
                return;
            (*alive)->setRecent(std::move(records));
            (*alive)->runMaintenance();
        });
    });
}

// With onboarding completed and both the microphone and accessibility granted, the consent
// question may be asked; when it is not asked, what's-new is shown after a delay. In every other
// case the onboarding window opens after onboardingDelaySeconds.
void AppModel::decideFirstScreen()
{
    const auto& hooks = environment_.hooks;
    const AppSettings settings = settingsStore_.settings();
    const bool granted = permissions_.isGranted(SystemPermission::microphone)
        && permissions_.isGranted(SystemPermission::accessibility);
    std::weak_ptr<AppModel*> weak = alive_;
    if (settings.general.onboardingCompleted && granted) {
        // asking is true only when the hook exists and returns true; in that case what's-new is
        // skipped for this start.
        const bool asking = hooks.askReportsConsentOnce
            && hooks.askReportsConsentOnce(settings.general.onboardingCompleted, settings.general.errorReportsAsked,
                consentDelaySeconds, [weak](bool send) {
                    auto alive = weak.lock();
                    if (!alive || !*alive)
                        return;
                    SettingsStore& store = (*alive)->settingsStore_;
                    // Two separate updates: the first marks the question as asked, the second
                    // stores the answer.
                    store.update([](AppSettings& s) { s.general.errorReportsAsked = true; });
                    store.update([send](AppSettings& s) { s.general.sendErrorReports = send; });
                });
        if (!asking && hooks.showWhatsNewIfUpdated)
            environment_.main.after(whatsNewDelaySeconds, [weak, show = hooks.showWhatsNewIfUpdated] {
                if (auto alive = weak.lock(); alive && *alive)
                    show();
            });
        return;
    }
    environment_.main.after(onboardingDelaySeconds, [weak] {
        auto alive = weak.lock();
        if (!alive || !*alive)
            return;
        (*alive)->activateApplication();
        (*alive)->openWindow("onboarding");
    });
}

} // namespace orvane
