/*
 * Checks the permission catalogue (ids, titles, settings panes, requested-flag keys) and two
 * layers over a FakePermissionProbe: Permissions, which chooses between asking, opening the system
 * settings or doing nothing and remembers in DefaultsStore what was asked, and PermissionsMonitor,
 * which caches the statuses of a chosen list, notifies on changes and polls while it watches.
 * ManualScheduler drives every delayed step, so time passes only through advance and runPending.
 */
#include "core/common/SystemLocale.h"
#include "core/diagnostics/Log.h"
#include "core/tests/support/TempFolder.h"
#include "platform/PermissionsMonitor.h"
#include "platform/fake/FakePermissionProbe.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace orvane {
namespace {

using P = SystemPermission;
using S = PermissionStatus;

TEST(SystemPermissions, NamesTitlesPanesAndKeys)
{
    // Every permission's id maps back to itself; an unknown id gives nothing.
    EXPECT_EQ(SystemPermissions::all.size(), 6u);
    for (auto p : SystemPermissions::all)
        EXPECT_EQ(SystemPermissions::fromId(SystemPermissions::id(p)), p);
    EXPECT_EQ(SystemPermissions::fromId("camera"), std::nullopt);
    // postEvents shares the accessibility title and settings pane.
    EXPECT_EQ(SystemPermissions::titleKey(P::postEvents), SystemPermissions::titleKey(P::accessibility));
    EXPECT_EQ(SystemPermissions::settingsPane(P::postEvents), "Privacy_Accessibility");
    EXPECT_EQ(SystemPermissions::settingsPane(P::microphone), "Privacy_Microphone");
    EXPECT_EQ(SystemPermissions::requestedKey(P::inputMonitoring), "tarvikkit.permission.requested.inputMonitoring");
}

TEST(SystemPermissions, TitlesAreRussianWhateverTheSystemLanguage)
{
    const std::pair<P, std::string> titles[] = {
        {P::accessibility, "Универсальный доступ"},
        {P::postEvents, "Универсальный доступ"},
        {P::inputMonitoring, "Мониторинг ввода"},
        {P::microphone, "Микрофон"},
        {P::screenRecording, "Запись экрана"},
        {P::speechRecognition, "Распознавание речи"},
    };
    // The empty LocaleInfo covers a system that reports no language at all.
    for (const LocaleInfo& system : {LocaleInfo{"ru", {"ru-RU"}}, LocaleInfo{"en", {"en-US"}}, LocaleInfo{}}) {
        SystemLocale::ScopedOverride locale(system);
        for (const auto& [permission, title] : titles)
            EXPECT_EQ(SystemPermissions::title(permission), title) << SystemPermissions::id(permission);
    }
}

class PermissionsTest : public ::testing::Test {
protected:
    PermissionsTest() { Log::setDirectory(folder.path()); }
    std::string logText()
    {
        Log::flush();
        std::ifstream in(Log::fileURL());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    test::TempFolder folder;
    FakePermissionProbe probe;
    DefaultsStore defaults;
    ManualScheduler scheduler;
    Permissions permissions{probe, defaults, scheduler};
};

TEST_F(PermissionsTest, AGrantedPermissionIsNeitherAskedNorLogged)
{
    probe.states[P::accessibility] = S::granted;
    bool done = false;
    // For a granted permission the completion runs at once, before the call returns.
    permissions.requestOrOpenSettings(P::accessibility, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(probe.requested.empty());
    EXPECT_TRUE(probe.opened.empty());
    EXPECT_EQ(logText(), "");
}

TEST_F(PermissionsTest, NeverAskedAndNotTrustedAsksThenOpensTheSettings15SecondsLater)
{
    probe.states[P::accessibility] = S::denied;
    permissions.requestOrOpenSettings(P::accessibility);
    EXPECT_EQ(probe.requested, (std::vector<P>{P::accessibility}));
    EXPECT_TRUE(permissions.wasRequested(P::accessibility));
    // The settings open 1.5 s after the request: nothing at 1.49 s, opened by 1.51 s.
    scheduler.advance(1.49);
    EXPECT_TRUE(probe.opened.empty());
    scheduler.advance(0.02);
    EXPECT_EQ(probe.opened, (std::vector<P>{P::accessibility}));
    const std::string text = logText();
    EXPECT_NE(text.find("[INFO] Разрешение «accessibility»: запрос"), std::string::npos);
    EXPECT_NE(text.find("[INFO] Разрешение «accessibility»: открываю настройки системы"), std::string::npos);
}

TEST_F(PermissionsTest, GrantedMeanwhileOpensNothing)
{
    probe.states[P::postEvents] = S::denied;
    permissions.requestOrOpenSettings(P::postEvents);
    // The delayed step checks the status again, so a grant in between cancels the opening.
    probe.states[P::postEvents] = S::granted;
    scheduler.advance(2);
    EXPECT_TRUE(probe.opened.empty());
}

TEST_F(PermissionsTest, DeniedAndAskedBeforeOpensTheSettingsAtOnce)
{
    probe.states[P::accessibility] = S::denied;
    // markRequested alone is enough to skip the prompt and open the settings without delay.
    permissions.markRequested(P::accessibility);
    permissions.requestOrOpenSettings(P::accessibility);
    EXPECT_TRUE(probe.requested.empty());
    EXPECT_EQ(probe.opened, (std::vector<P>{P::accessibility}));
}

TEST_F(PermissionsTest, ARefusedMicrophoneOpensNothingAndTheNextCallOpensTheSettings)
{
    bool done = false;
    permissions.requestOrOpenSettings(P::microphone, [&] { done = true; });
    // Microphone is a waited kind: the probe hands back a callback, and the completion runs only
    // once the user answers.
    EXPECT_FALSE(done); // waiting for the user's answer
    ASSERT_TRUE(probe.pendingAnswer);
    probe.pendingAnswer(false);
    EXPECT_TRUE(done);
    scheduler.advance(5);
    EXPECT_TRUE(probe.opened.empty());
    // The refusal left it marked as requested, so the next call opens the settings directly.
    permissions.requestOrOpenSettings(P::microphone);
    EXPECT_EQ(probe.opened, (std::vector<P>{P::microphone}));
}

TEST_F(PermissionsTest, OpeningTheSettingsAsksFirstOnlyWhenNeverAsked)
{
    probe.states[P::inputMonitoring] = S::denied;
    permissions.openSettings(P::inputMonitoring);
    EXPECT_EQ(probe.requested, (std::vector<P>{P::inputMonitoring}));
    permissions.openSettings(P::inputMonitoring);
    EXPECT_EQ(probe.requested.size(), 1u);
    permissions.openSettings(P::microphone); // a waited kind is never asked here
    EXPECT_EQ(probe.requested.size(), 1u);
    EXPECT_TRUE(permissions.wasRequested(P::inputMonitoring));
    // All three calls opened the settings; only the first inputMonitoring call also asked.
    EXPECT_EQ(probe.opened.size(), 3u);
}

class MonitorTest : public PermissionsTest {
protected:
    MonitorTest()
    {
        // Only these two are set in the probe; a permission left unset counts as missing, as
        // speechRecognition shows below.
        probe.states[P::microphone] = S::granted;
        probe.states[P::accessibility] = S::denied;
    }
};

TEST_F(MonitorTest, HoldsExactlyItsPermissionsInOrder)
{
    PermissionsMonitor monitor({P::microphone, P::accessibility, P::speechRecognition}, permissions, scheduler);
    EXPECT_EQ(monitor.statuses().size(), 3u);
    // missing keeps the monitor's own order and includes speechRecognition, which the probe never
    // set.
    EXPECT_EQ(monitor.missing(), (std::vector<P>{P::accessibility, P::speechRecognition}));
    EXPECT_FALSE(monitor.allGranted());
    probe.states[P::screenRecording] = S::granted;
    // A permission outside the monitor's list is read from the probe on each call, not cached.
    EXPECT_EQ(monitor.status(P::screenRecording), S::granted); // not watched: live
}

TEST_F(MonitorTest, RefreshNotifiesOnlyOnRealChanges)
{
    PermissionsMonitor monitor({P::microphone, P::accessibility}, permissions, scheduler);
    int changes = 0;
    monitor.setOnChange([&] { ++changes; });
    // A refresh that finds the same statuses does not call the handler; becoming active refreshes
    // and does.
    monitor.refresh();
    EXPECT_EQ(changes, 0);
    probe.states[P::accessibility] = S::granted;
    monitor.applicationBecameActive();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(monitor.statuses().at(P::accessibility), S::granted);
    EXPECT_EQ(monitor.statuses().at(P::microphone), S::granted);
}

TEST_F(MonitorTest, AWatchEndsWhenGrantedOrAfter180Polls)
{
    PermissionsMonitor monitor({P::microphone, P::accessibility}, permissions, scheduler);
    monitor.watch(P::accessibility);
    // The watch polls once a second: the refreshes at 1 s and 2 s find it denied, the one at 3 s
    // finds it granted and ends the watch.
    scheduler.advance(2);
    probe.states[P::accessibility] = S::granted;
    const int before = probe.reads;
    scheduler.advance(1);
    EXPECT_FALSE(monitor.isWatching()); // stopped after the third refresh
    EXPECT_GT(probe.reads, before);
    const int after = probe.reads;
    scheduler.advance(10);
    // No reads after the watch ends shows that its polling stopped, not just that its results were
    // ignored.
    EXPECT_EQ(probe.reads, after);

    probe.states[P::accessibility] = S::denied;
    monitor.watch(P::accessibility);
    // A watch that never sees the grant stops at its 180th poll, 180 s in.
    scheduler.advance(179);
    EXPECT_TRUE(monitor.isWatching());
    scheduler.advance(1);
    EXPECT_FALSE(monitor.isWatching());
    const int atEnd = probe.reads;
    scheduler.advance(10);
    EXPECT_EQ(probe.reads, atEnd);
}

TEST_F(MonitorTest, ASecondWatchReplacesTheFirstAndNoneWaitsForAll)
{
    PermissionsMonitor monitor({P::microphone, P::accessibility}, permissions, scheduler);
    monitor.watch(P::microphone); // already granted: ends at its first refresh
    // nullopt waits until every listed permission is granted and replaces the microphone watch, so
    // polling goes on past 5 s.
    monitor.watch(std::nullopt);
    scheduler.advance(5);
    EXPECT_TRUE(monitor.isWatching());
    probe.states[P::accessibility] = S::granted;
    scheduler.advance(1);
    EXPECT_FALSE(monitor.isWatching());
}

TEST_F(MonitorTest, RequestingThroughTheMonitorWatchesUntilGranted)
{
    PermissionsMonitor monitor({P::microphone, P::accessibility}, permissions, scheduler);
    monitor.requestOrOpenSettings(P::accessibility);
    // The request is scheduled rather than run inside the call, so runPending is needed before the
    // probe sees it.
    scheduler.runPending();
    EXPECT_EQ(probe.requested, (std::vector<P>{P::accessibility}));
    // Opening the settings after 1.5 s is what starts the watch.
    scheduler.advance(1.5); // the settings open, then the watch begins
    EXPECT_EQ(probe.opened, (std::vector<P>{P::accessibility}));
    EXPECT_TRUE(monitor.isWatching());
    probe.states[P::accessibility] = S::granted;
    scheduler.advance(1);
    EXPECT_FALSE(monitor.isWatching());
    EXPECT_TRUE(monitor.allGranted());
}

TEST_F(MonitorTest, ARequestThatChangesNoStatusStillTellsThatItWasMade)
{
    probe.states[P::microphone] = S::denied;
    PermissionsMonitor monitor({P::microphone, P::accessibility}, permissions, scheduler);
    int changes = 0;
    monitor.setOnChange([&] { ++changes; });
    monitor.requestOrOpenSettings(P::microphone);
    scheduler.runPending();
    ASSERT_TRUE(probe.pendingAnswer);
    probe.pendingAnswer(false); // the user refuses: the status stays as it was
    EXPECT_TRUE(permissions.wasRequested(P::microphone));
    // The handler fires once for the request itself, although the status stays denied.
    EXPECT_EQ(changes, 1) << "what the rows offer for the permission changed with the request";
    EXPECT_EQ(monitor.status(P::microphone), S::denied);
}

TEST_F(MonitorTest, AWatchOutlivedByItsMonitorDoesNothing)
{
    auto monitor = std::make_unique<PermissionsMonitor>(std::vector<P>{P::accessibility}, permissions, scheduler);
    monitor->watch(P::accessibility);
    // After the monitor is destroyed, advancing the scheduler past its next poll triggers no probe
    // read.
    monitor.reset();
    const int reads = probe.reads;
    scheduler.advance(5);
    EXPECT_EQ(probe.reads, reads);
}

} // namespace
} // namespace orvane
