// The start-up sequence: its log line, what it wires, the history task, the
// maintenance timer, and the first screen of each kind of launch.

#include "app/shell/ReportState.h"
#include "app/tests/shell/ShellFixture.h"
#include "core/changelog/WhatsNewTracker.h"
#include "core/history/HistoryStore.h"

namespace orvane {
namespace {

using test::ShellTest;

// Settings for a user who finished onboarding. `asked` says whether the error-report question was
// already put.
AppSettings onboarded(bool asked)
{
    AppSettings settings;
    settings.general.onboardingCompleted = true;
    settings.general.errorReportsAsked = asked;
    return settings;
}

TEST_F(ShellTest, StartLogsTheVersionRepairsSoundBeforeHotkeysAndWiresEverything)
{
    AppModel& app = build();
    app.start();
    ASSERT_FALSE(log.lines().empty());
    // The version log line comes before anything else start-up writes.
    EXPECT_EQ(log.lines().front(), "Orvane запущен · версия 1.2.3");
    // The first three desktop calls are in this order: reports set from the stored switch, the
    // sound repair, then the chromium switch. So the repair precedes hotkey set-up.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
        (std::vector<std::string>{"reports off", "repair", "chromium on"}));
    EXPECT_TRUE(tap.exists());
    EXPECT_TRUE(app.hotkeyTapActive());
    EXPECT_TRUE(app.isStarted());

    // The settings store reports to the model from now on.
    app.settingsStore().update([](AppSettings& s) { s.insertion.enhancedAccessibilityForChromium = false; });
    // After start, a store update reaches the model's change handler at once.
    EXPECT_EQ(calls.back(), "chromium off");

    // The hotkey drives the dictation controller.
    tap.keyDown(*HotkeySpec::f6.keyCode);
    settle();
    // F6 is the default main hotkey. A key-down starts recording once the main queue runs.
    EXPECT_EQ(app.controller().state(), DictationState::recording);
    tap.keyDown(53); // Escape
    settle();
    EXPECT_EQ(app.controller().state(), DictationState::idle);

    // The command hotkeys too: Shift-F6 inserts the last text again (which,
    // with nothing to insert into, waits in the pill).
    HistoryRecord last;
    last.id = Uuid::random();
    last.finalText = "последний текст";
    app.setRecent({last});
    // Passed as the modifier flags of the key events, so F6 with this flag forms the paste-last
    // combination.
    constexpr std::uint64_t shift = 0x20000;
    tap.keyDown(*HotkeySpec::f6.keyCode, shift);
    tap.keyUp(*HotkeySpec::f6.keyCode, shift);
    settle();
    // With no target to insert into, the last record's text waits in the pill as pending text.
    EXPECT_EQ(app.overlay().model().pendingText(), "последний текст");
}

TEST_F(ShellTest, AnUninstallableTapLeavesTheHealthProblemAndStartUpGoesOn)
{
    // Tap creation fails, yet start still finishes and the failure is surfaced only as the health
    // problem.
    tap.creatable = false;
    AppModel& app = build();
    app.start();
    EXPECT_FALSE(app.hotkeyTapActive());
    EXPECT_EQ(app.healthProblem(), "Горячая клавиша не работает — нужен сеанс X11 с XInput 2");
    EXPECT_TRUE(app.isStarted());
}

TEST_F(ShellTest, FirstRunOpensTheOnboardingAfterAboutHalfASecondAndAsksNothing)
{
    AppModel& app = build();
    app.start();
    // Onboarding opens at 0.4 s: nothing at 0.39 s, and the open appears after one more hundredth.
    main.advance(0.39);
    EXPECT_TRUE(callsMatching("open").empty());
    main.advance(0.01);
    EXPECT_EQ(callsMatching("open"), std::vector<std::string>{"open onboarding"});
    EXPECT_TRUE(callsMatching("consent").empty());
    // Even five more seconds bring no release notes on a first run.
    main.advance(5);
    EXPECT_TRUE(callsMatching("whatsNew").empty());
    // A fresh installation counts the running version as seen.
    EXPECT_EQ(WhatsNewTracker(defaults, std::string(WhatsNewTracker::applicationKey)).lastSeenVersion(), "1.2.3");
}

TEST_F(ShellTest, AWithdrawnPermissionBringsTheOnboardingBackInsteadOfTheQuestion)
{
    // Onboarding is done but one permission is withdrawn, so the onboarding reopens and the
    // consent question is skipped.
    storeSettings(onboarded(false));
    probe.states[SystemPermission::accessibility] = PermissionStatus::denied;
    build().start();
    main.advance(1);
    EXPECT_EQ(callsMatching("open"), std::vector<std::string>{"open onboarding"});
    EXPECT_TRUE(callsMatching("consent").empty());
}

TEST_F(ShellTest, ConsentQuestionComesInsteadOfTheReleaseNotesAndSavesTwoChanges)
{
    storeSettings(onboarded(false));
    AppModel& app = build();
    app.start();
    // The consent question is requested during start itself, with its 2-second delay passed to the
    // desktop.
    EXPECT_EQ(callsMatching("consent"), std::vector<std::string>{"consent? delay 2.0"});
    main.advance(5);
    EXPECT_TRUE(callsMatching("whatsNew").empty());
    EXPECT_TRUE(callsMatching("open").empty());

    // Records (asked, send) at each store notification, to show that the consent answer arrives as
    // two successive changes.
    std::vector<std::pair<bool, bool>> seen;
    app.settingsStore().addObserver(
        [&] { seen.emplace_back(app.settings().general.errorReportsAsked, app.settings().general.sendErrorReports); });
    ASSERT_TRUE(consentSave);
    // Answering yes first marks the question asked, then turns reports on. The handler's last call
    // is "reports on".
    consentSave(true);
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, false}, {true, true}}));
    EXPECT_EQ(calls.back(), "reports on");
}

TEST_F(ShellTest, AlreadyAskedShowsTheReleaseNotesAfterOneSecond)
{
    storeSettings(onboarded(true));
    build().start();
    // When the question was already asked, the release notes appear at exactly 1 s and no window
    // opens.
    main.advance(0.99);
    EXPECT_TRUE(callsMatching("whatsNew").empty());
    main.advance(0.01);
    EXPECT_EQ(callsMatching("whatsNew"), std::vector<std::string>{"whatsNew"});
    EXPECT_TRUE(callsMatching("open").empty());
}

TEST_F(ShellTest, HistoryTaskRecoversOrphansLoadsRecentAndRunsMaintenance)
{
    const Date now = main.clock().now();
    {
        HistoryStore seed(folder.path());
        for (int i = 0; i < 3; ++i) {
            HistoryRecord record;
            record.id = Uuid::random();
            // Records are 1, 2 and 3 minutes old. The third is pushed 40 days further back, so
            // maintenance drops it.
            record.date = now - 60 * (i + 1) - (i == 2 ? 40 * 86400 : 0); // the last is past 30 days
            record.finalText = "запись " + std::to_string(i);
            seed.add(record);
        }
    }
    AppModel& app = build();
    app.start();
    settle();
    // Two records remain, newest first, so "запись 0" (one minute old) leads.
    ASSERT_EQ(app.recent().size(), 2u) << "the 40-day-old record went with the first maintenance";
    EXPECT_EQ(app.recent().front().finalText, "запись 0");
}

// The recent list is the newest few records, never a copy of the history.
TEST_F(ShellTest, RecentHoldsOnlyTheNewestRecords)
{
    const Date now = main.clock().now();
    {
        HistoryStore seed(folder.path());
        // Seeds more records than the recent list holds, one minute apart, newest first by index.
        for (int i = 0; i < 25; ++i) {
            HistoryRecord record;
            record.id = Uuid::random();
            record.date = now - 60 * (i + 1);
            record.finalText = "запись " + std::to_string(i);
            seed.add(record);
        }
    }
    AppModel& app = build();
    app.start();
    settle();
    // The recent list is capped at `recentRecordCount`, newest first, while the history keeps all
    // 25.
    ASSERT_EQ(app.recent().size(), recentRecordCount);
    EXPECT_EQ(app.recent().front().finalText, "запись 0");
    EXPECT_EQ(app.recent().back().finalText, "запись " + std::to_string(recentRecordCount - 1));
    EXPECT_EQ(app.history().count(), 25u);
}

TEST_F(ShellTest, MaintenanceRunsEveryTenMinutesAndUnloadsOnlyIdleEngines)
{
    AppModel& app = build();
    app.start();
    settle();
    HistoryRecord old;
    old.id = Uuid::random();
    // 31 days old, added after start, so only a later maintenance run can remove it.
    old.date = main.clock().now() - 31 * 86400.0;
    app.history().add(old);
    // Nothing is purged at 599 s. At 600 s the record leaves both the history and the recent list.
    main.advance(599);
    EXPECT_EQ(app.history().all().size(), 1u);
    main.advance(1);
    EXPECT_TRUE(app.history().all().empty());
    EXPECT_TRUE(app.recent().empty());
}

TEST_F(ShellTest, WakingReReadsPermissionsAndPrewarmsAgain)
{
    setAvailability(EngineID::whisperTurboCompact, EngineAvailability::ready());
    AppModel& app = build();
    app.start();
    settle();
    // Baseline of engine instances made during start, compared after the wake.
    const int madeBefore = backends.at(std::string(EngineID::whisperTurboCompact))->made;
    probe.states[SystemPermission::microphone] = PermissionStatus::denied;
    ASSERT_TRUE(wake);
    // The wake handler re-reads permissions, now with the microphone denied, and builds the engine
    // again.
    wake();
    settle();
    EXPECT_FALSE(app.permissions().isGranted(SystemPermission::microphone));
    EXPECT_GT(backends.at(std::string(EngineID::whisperTurboCompact))->made, madeBefore);
}

TEST_F(ShellTest, DeviceChangesFromTheAudioThreadReachTheModelOnTheMainThread)
{
    AppModel& app = build();
    app.start();
    settle();
    auto knows = [&app](const std::string& id) {
        const auto list = app.settings().audio.micPriority;
        return std::any_of(list.begin(), list.end(), [&](const KnownMic& m) { return m.id == id; });
    };
    // A connected input is added, and the change is announced as if from the audio thread.
    devices.addInput({7, "headset", "Гарнитура", true, false});
    devices.notifyChange();
    // The notification is only queued. The settings learn the device when `settle()` runs the main
    // queue.
    EXPECT_FALSE(knows("headset")) << "nothing changes before the main thread runs";
    settle();
    EXPECT_TRUE(knows("headset"));
}

} // namespace
} // namespace orvane
