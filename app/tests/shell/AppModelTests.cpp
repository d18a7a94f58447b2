// The root model: what construction builds and leaves idle, the health
// problem, the window openers, the microphone choice, learning, the menu's
// start/stop, and quitting.

#include "app/tests/shell/ShellFixture.h"

namespace orvane {
namespace {

using test::ShellTest;
using Status = ModelManager::Status;

// Construction alone must not create the tap, register the login item, schedule main-thread work
// or call the desktop.
TEST_F(ShellTest, ConstructionBuildsTheGraphAndStartsNothing)
{
    AppModel& app = build();
    EXPECT_FALSE(tap.exists());
    EXPECT_FALSE(app.hotkeyTapActive());
    EXPECT_TRUE(app.recent().empty());
    EXPECT_EQ(app.controller().state(), DictationState::idle);
    // History audio lives in a "Sessions" folder under the data folder.
    EXPECT_EQ(app.historyAudioDirectory(), folder.path() / "Sessions");
    EXPECT_EQ(app.permissions().permissions(),
        (std::vector<SystemPermission>{
            SystemPermission::microphone, SystemPermission::accessibility, SystemPermission::speechRecognition}));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(main.pendingCount(), 0u);
    EXPECT_EQ(autostart.registers, 0);
}

// Through its DictationHost interface the model returns the same recent vector, compared by
// address.
TEST_F(ShellTest, TheControllerReadsTheRecentRecordsInPlace)
{
    AppModel& app = build();
    HistoryRecord record;
    record.id = Uuid::random();
    record.finalText = "запись";
    app.setRecent({record});
    const DictationHost& host = app;
    EXPECT_EQ(&host.recentRecords(), &app.recent()) << "the whole history is handed out, never copied";
    EXPECT_EQ(host.recentRecords().front().finalText, "запись");
}

// One health row: permissions, tap state, the active and fallback engines' availability (none
// leaves them not downloaded), whether the fallback is cleared, the expected problem text and the
// expected fix.
struct HealthCase {
    const char* name;
    bool microphone;
    bool accessibility;
    bool tapWorks;
    std::optional<EngineAvailability> active; // none: not downloaded
    std::optional<EngineAvailability> fallback;
    bool noFallback;
    std::optional<std::string> expected;
    // What the health fix opens: the onboarding at its permissions step, the
    // settings at the models page, the desktop's help on a permission, or nothing.
    std::optional<std::string> fix;
};

// Precedence is missing permissions first, then the tap, then engines. A ready active engine, or a
// ready fallback while one is named, means no problem.
TEST_F(ShellTest, HealthProblemNamesTheFirstThingThatKeepsDictationFromWorking)
{
    const std::string engineText = "Модель распознавания не готова — открой Настройки → Модели";
    const std::vector<HealthCase> cases{
        {"both permissions missing", false, false, true, EngineAvailability::ready(), {}, false,
            "Нет доступа: микрофон, Универсальный доступ", "open onboarding"},
        {"accessibility missing", true, false, true, EngineAvailability::ready(), {}, false,
            "Нет доступа: Универсальный доступ", "open onboarding"},
        // The X11 tap needs no permission: the guide's permission rows cannot bring it back.
        {"tap not installed beats engines", true, true, false, {}, {}, false,
            "Горячая клавиша не работает — нужен сеанс X11 с XInput 2", "help inputMonitoring"},
        {"a missing permission beats the tap", true, false, false, EngineAvailability::ready(), {}, false,
            "Нет доступа: Универсальный доступ", "open onboarding"},
        {"active ready", true, true, true, EngineAvailability::ready(), {}, false, std::nullopt, std::nullopt},
        {"active with a note", true, true, true, EngineAvailability::readyWithNote("n"), {}, false, std::nullopt,
            std::nullopt},
        {"fallback ready", true, true, true, {}, EngineAvailability::ready(), false, std::nullopt, std::nullopt},
        {"neither ready", true, true, true, {}, {}, false, engineText, "open settings"},
        {"no fallback set", true, true, true, {}, EngineAvailability::ready(), true, engineText, "open settings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.reset();
        // Every engine is reset to not downloaded, so only the engines a row names are usable.
        for (const auto& info : EngineCatalog::all())
            setAvailability(info.id, EngineAvailability::notDownloaded());
        AppSettings settings;
        if (c.noFallback)
            settings.recognition.fallbackEngine = "";
        storeSettings(settings);
        // The active engine is whatever the default settings name.
        if (c.active)
            setAvailability(settings.recognition.activeEngineID, *c.active);
        if (c.fallback)
            setAvailability(EngineID::appleSpeech, *c.fallback);
        probe.states[SystemPermission::microphone]
            = c.microphone ? PermissionStatus::granted : PermissionStatus::denied;
        probe.states[SystemPermission::accessibility]
            = c.accessibility ? PermissionStatus::granted : PermissionStatus::denied;
        AppModel& app = build();
        // The tap state is set directly, without starting the model.
        app.setHotkeyTapActive(c.tapWorks);
        EXPECT_EQ(app.healthProblem(), c.expected);

        calls.clear();
        probe.opened.clear();
        // The settings are moved away to "about" first, so an "open settings" fix must move them
        // to models.
        app.ui().settings.navigation.go(ui::SettingsSection::about);
        app.openHealthFix();
        // Window openings and desktop help requests are gathered together, so at most one fix is
        // allowed per call.
        std::vector<std::string> fixes = callsMatching("open ");
        for (const SystemPermission permission : probe.opened)
            fixes.push_back("help " + std::string(SystemPermissions::id(permission)));
        EXPECT_LE(fixes.size(), 1u) << "one fix at a time";
        EXPECT_EQ(fixes.empty() ? std::nullopt : std::optional(fixes.front()), c.fix);
        if (c.fix == "open onboarding") {
            EXPECT_EQ(app.ui().onboarding.flow().index(), AppModel::permissionsStep);
        }
        if (c.fix == "open settings") {
            EXPECT_EQ(app.ui().settings.navigation.current(), ui::SettingsSection::models);
        }
    }
}

TEST_F(ShellTest, OpenersMoveTheWindowStateActivateAndOpenByIdentifier)
{
    AppModel& app = build();
    ui::UIState& ui = app.ui();
    const Uuid record = Uuid::random();
    const Uuid expandedBefore = Uuid::random();

    ui.history.query.set("встреча");
    ui.history.expandedRecordID.set(expandedBefore);
    // Without a record, opening history clears the query and focus but keeps the expanded record.
    app.openHistory(std::nullopt);
    EXPECT_EQ(ui.history.query(), "");
    EXPECT_EQ(ui.history.focusedRecordID(), std::nullopt);
    EXPECT_EQ(ui.history.expandedRecordID(), expandedBefore) << "no record keeps the expanded one";

    ui.history.query.set("встреча");
    // With a record, that record becomes both focused and expanded.
    app.openHistory(record);
    EXPECT_EQ(ui.history.query(), "");
    EXPECT_EQ(ui.history.focusedRecordID(), record);
    EXPECT_EQ(ui.history.expandedRecordID(), record);

    ASSERT_EQ(ui.onboarding.flow().index(), 0);
    app.openPermissions();
    EXPECT_EQ(ui.onboarding.flow().index(), AppModel::permissionsStep);
    EXPECT_EQ(ui.onboarding.flow().steps().at(AppModel::permissionsStep).title, "Разрешения");
    // The permissions step index is stored in defaults as 1.
    EXPECT_EQ(defaults.integer(std::string(ui::OnboardingUIState::stepKey)), 1) << "the step is remembered";

    ui.settings.navigation.setQuery("слов");
    app.openDictionary();
    EXPECT_EQ(ui.settings.navigation.current(), ui::SettingsSection::dictionary);
    EXPECT_EQ(ui.settings.navigation.query(), "") << "the sidebar search is cleared";

    EXPECT_EQ(calls,
        (std::vector<std::string>{"activate", "open history", "activate", "open history", "activate", "open onboarding",
            "activate", "open settings"}));

    // With no handler, an opener still activates the app and moves the window state, but records
    // no "open" entry.
    app.openWindowHandler = nullptr; // a tool run: the state moves, no window opens
    calls.clear();
    app.openHistory(expandedBefore);
    EXPECT_EQ(ui.history.focusedRecordID(), expandedBefore);
    EXPECT_EQ(calls, (std::vector<std::string>{"activate"}));
}

TEST_F(ShellTest, WindowStateIsBuiltOverTheGivenOnboardingStepsAtTheStoredStep)
{
    // A stored step of 2 puts the onboarding flow at step 2 when the window state is built.
    defaults.set(std::string(ui::OnboardingUIState::stepKey), json::Value(2));
    AppModel& app = build();
    EXPECT_EQ(app.ui().onboarding.flow().steps(), onboardingSteps);
    EXPECT_EQ(app.ui().onboarding.flow().index(), 2);
    EXPECT_EQ(app.ui().settings.navigation.current(), ui::SettingsSection::general);
}

TEST_F(ShellTest, MicrophoneIsTheFirstConnectedEntryOfThePriorityList)
{
    devices.addInput({1, "usb-mic", "USB", false, false});
    AppModel& app = build();
    // With an empty priority list there is no explicit input, which means the system default.
    EXPECT_EQ(app.effectiveInputUID(), std::nullopt) << "an empty list means the system default";
    app.settingsStore().update([](AppSettings& s) {
        // "gone" has no connected device, so it is skipped and the connected "usb-mic" is chosen.
        s.audio.micPriority = {{"gone", "Gone", false, 0}, {"usb-mic", "USB", false, 0}};
    });
    EXPECT_EQ(app.effectiveInputUID(), "usb-mic");
}

TEST_F(ShellTest, RecentRecordsNotifyOnlyWhenTheyChange)
{
    AppModel& app = build();
    int told = 0;
    // Counts only notifications for the recent field. Adding the bool adds 1 or 0.
    app.addObserver([&](AppModel::Field field) { told += field == AppModel::Field::recent; });
    HistoryRecord record;
    record.id = Uuid::random();
    record.finalText = "привет";
    app.setRecent({record});
    // The same list set twice notifies once, so an unchanged list is not reported again.
    app.setRecent({record});
    EXPECT_EQ(told, 1);
}

TEST_F(ShellTest, LearnedWordsAreOneSettingsChange)
{
    AppModel& app = build();
    int changes = 0;
    app.settingsStore().setOnChange([&](const AppSettings&, const AppSettings&) { ++changes; });
    LearnedWord word;
    word.written = "Орвейн";
    // One learned word produces one settings change and alters the dictionary from its default.
    app.learn({word});
    EXPECT_EQ(changes, 1);
    EXPECT_NE(app.settings().text.dictionary, AppSettings().text.dictionary);
}

TEST_F(ShellTest, MenuStartStopStartsStopsAndSaysWhyNothingHappensWhileProcessing)
{
    AppModel& app = build();
    std::vector<Job> jobs;
    app.controller().setProcessor([&](Job job, std::stop_token) { jobs.push_back(std::move(job)); });
    // The first press starts recording. After one second of speech, the second press stops it and
    // the job reaches the processor.
    app.startOrStopFromMenu();
    EXPECT_EQ(app.controller().state(), DictationState::recording);
    recorder->speak(1.0);
    app.startOrStopFromMenu();
    settle();
    ASSERT_EQ(app.controller().state(), DictationState::processing);
    EXPECT_EQ(jobs.size(), 1u);

    // The message is cleared first, so the busy message seen below can only come from the third
    // press.
    app.overlay().model().setMessage("");
    app.startOrStopFromMenu();
    EXPECT_EQ(app.controller().state(), DictationState::processing);
    EXPECT_EQ(app.overlay().model().message(), AppModel::busyProcessingMessage);
    EXPECT_EQ(jobs.size(), 1u) << "nothing was started or stopped";
}

TEST_F(ShellTest, ShutDownAbandonsADictationBeingProcessedAndStopsItsWork)
{
    AppModel& app = build();
    std::optional<std::stop_token> work;
    // Keeps the processor's stop token to see whether shutting down requests that the work stop.
    app.controller().setProcessor([&](Job, std::stop_token stop) { work = stop; });
    app.startOrStopFromMenu();
    recorder->speak(1.0);
    app.startOrStopFromMenu();
    settle();
    ASSERT_EQ(app.controller().state(), DictationState::processing);
    ASSERT_TRUE(work);

    // Shutting down while processing returns the controller to idle and requests a stop on the
    // running work.
    app.shutDown();
    EXPECT_EQ(app.controller().state(), DictationState::idle);
    EXPECT_TRUE(work->stop_requested());
}

TEST_F(ShellTest, ShutDownDropsTheRecordingSilentlyRestoresSoundAndSavesPendingSettings)
{
    AppModel& app = build();
    app.startOrStopFromMenu();
    ASSERT_EQ(app.controller().state(), DictationState::recording);
    app.settingsStore().update([](AppSettings& s) { s.general.playSounds = false; });
    // The update is still inside the store's save delay, so nothing is written yet.
    ASSERT_FALSE(defaults.contains(SettingsStore::key)) << "still inside the save delay";

    // Shutting down while recording cancels the recorder, restores sound and writes the pending
    // settings at once.
    app.shutDown();
    EXPECT_EQ(app.controller().state(), DictationState::idle);
    EXPECT_EQ(recorder->calls.back(), "cancel");
    EXPECT_EQ(effects->calls.back(), "restore");
    ASSERT_TRUE(defaults.contains(SettingsStore::key));
    EXPECT_FALSE(AppSettings::fromJson(*defaults.value(SettingsStore::key)).general.playSounds);
}

} // namespace
} // namespace orvane
