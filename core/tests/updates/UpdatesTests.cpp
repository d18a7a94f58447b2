/*
 * Exercises Updates against the recording framework and activation from FakeUpdateFramework.h,
 * with a real DefaultsStore and the log routed into a vector. Each test builds Updates from an
 * info object, usually starts it, then drives delegate callbacks through the pointer the framework
 * recorded. It checks counts, the order of window calls, the stored setting and log lines. The
 * tests pin down when start succeeds, the activate-then-hold order of manual checks, deferral of
 * scheduled updates while busy, the hold released at cycle end, and how the automatic-check
 * setting is read from defaults and info.
 */
#include "core/updates/Updates.h"

#include "FakeUpdateFramework.h"
#include "core/common/CoreLog.h"
#include "core/common/DefaultsStore.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Calls = std::vector<std::string>;

const nlohmann::json startableInfo{
    {"OrvaneUpdateFeedURL", "https://updates.example/feed.xml"}, {"OrvaneUpdatePublicKey", "key"}};

class UpdatesTest : public ::testing::Test {
protected:
    UpdatesTest()
    {
        // Every level other than info is written with the WARN prefix.
        CoreLog::setSink([this](CoreLog::Level level, std::string_view message) {
            log.push_back(std::string(level == CoreLog::Level::info ? "INFO " : "WARN ") + std::string(message));
        });
    }
    // The sink lambda captures this, so it is reset to an empty function before the fixture and
    // its log are destroyed.
    ~UpdatesTest() override { CoreLog::setSink({}); }

    std::unique_ptr<Updates> make(nlohmann::json info)
    {
        // The wrapper refers to the fixture's framework, defaults and windows, so tests keep it in
        // locals destroyed before the fixture.
        return std::make_unique<Updates>(framework, std::move(info), defaults, windows);
    }

    // A started wrapper, with the log of its start cleared.
    std::unique_ptr<Updates> started()
    {
        auto updates = make(startableInfo);
        updates->start();
        // Clearing the log lets tests compare it with exact lists that leave out start messages.
        log.clear();
        return updates;
    }

    test::FakeUpdateFramework framework;
    test::FakeAppActivation windows;
    DefaultsStore defaults;
    std::vector<std::string> log;
};

TEST_F(UpdatesTest, StartsOnlyWithFeedAndKeyAndOnlyOnce)
{
    auto updates = make(startableInfo);
    EXPECT_FALSE(updates->isStarted());
    EXPECT_FALSE(updates->canCheckForUpdates());
    updates->start();
    // The second start must not reach startUpdater again, so starts stays at 1.
    updates->start();
    EXPECT_TRUE(updates->isStarted());
    EXPECT_EQ(framework.state.starts, 1);
    EXPECT_EQ(framework.state.delegate, updates.get());
    EXPECT_TRUE(updates->canCheckForUpdates());
    // Once started, canCheckForUpdates passes the updater's answer through.
    framework.state.canCheck = false;
    EXPECT_FALSE(updates->canCheckForUpdates());
    // A successful start logs nothing.
    EXPECT_EQ(log, Calls{});
}

TEST_F(UpdatesTest, WithoutAFrameworkUpdatesStayOff)
{
    UnavailableUpdateFramework none;
    Updates updates(none, startableInfo, defaults, windows);
    // With a framework that gives no updater, start leaves the wrapper unstarted.
    updates.start();
    EXPECT_FALSE(updates.isStarted());
    Calls told;
    updates.setOnUnavailable([&told](const std::string& text) { told.push_back(text); });
    updates.checkForUpdates();
    EXPECT_EQ(told, Calls{Updates::unavailableText()});
    // Without an updater the setting goes to defaults under OrvaneUpdateAutomaticChecks, and no
    // window call is made.
    updates.setAutomaticallyChecks(true);
    EXPECT_EQ(windows.calls, Calls{});
    EXPECT_EQ(defaults.boolean("OrvaneUpdateAutomaticChecks"), true);
}

TEST_F(UpdatesTest, EntriesArePresenceTestedNotValueTested)
{
    // A null feed and an empty key still start: only the presence of both keys is checked.
    auto updates = make({{"OrvaneUpdateFeedURL", nullptr}, {"OrvaneUpdatePublicKey", ""}});
    updates->start();
    EXPECT_TRUE(updates->isStarted());
}

TEST_F(UpdatesTest, WithoutTheKeyUpdatesStayOff)
{
    defaults.set("OrvaneUpdateAutomaticChecks", true);
    // Feed only, key only, an empty object and a non-object value must each leave updates off,
    // with just the one info line.
    for (const auto& info : {nlohmann::json{{"OrvaneUpdateFeedURL", "https://updates.example/feed.xml"}},
             nlohmann::json{{"OrvaneUpdatePublicKey", "key"}}, nlohmann::json::object(),
             nlohmann::json("not an object")}) {
        log.clear();
        auto updates = make(info);
        updates->start();
        EXPECT_FALSE(updates->isStarted()) << info.dump();
        EXPECT_EQ(log, Calls{"INFO Обновления: эта сборка не обновляется сама"}) << "no warning naming build keys";
        Calls told;
        updates->setOnUnavailable([&told](const std::string& text) { told.push_back(text); });
        updates->checkForUpdates();
        updates->appBecameIdle();
        EXPECT_EQ(windows.calls, Calls{}) << "no update cycle";
        EXPECT_EQ(told, Calls{Updates::unavailableText()}) << "the user's check is answered plainly";
        // The reading falls back to the true stored before the loop.
        EXPECT_TRUE(updates->automaticallyChecks()) << "the stored value";
    }
    // No case ever reached startUpdater.
    EXPECT_EQ(framework.state.starts, 0);
}

TEST_F(UpdatesTest, AutomaticCheckSettingBeforeStartIsStored)
{
    // Missing the key, this wrapper never starts, so the setting is read and written through
    // defaults.
    auto updates = make({{"OrvaneUpdateFeedURL", "x"}});
    EXPECT_FALSE(updates->automaticallyChecks());
    updates->setAutomaticallyChecks(true);
    EXPECT_EQ(defaults.boolean("OrvaneUpdateAutomaticChecks"), true);
    EXPECT_TRUE(updates->automaticallyChecks());
    updates->setAutomaticallyChecks(false);
    EXPECT_EQ(defaults.boolean("OrvaneUpdateAutomaticChecks"), false);
    EXPECT_FALSE(updates->automaticallyChecks());
}

TEST_F(UpdatesTest, AutomaticCheckSettingAfterStartIsTheUpdaters)
{
    auto updates = started();
    defaults.set("OrvaneUpdateAutomaticChecks", true);
    // After start, the stored value is ignored for reading: the fake updater's flag is still
    // false.
    EXPECT_FALSE(updates->automaticallyChecks()) << "the updater's flag, not the stored one";
    updates->setAutomaticallyChecks(true);
    EXPECT_TRUE(framework.state.automaticallyChecks);
    EXPECT_TRUE(updates->automaticallyChecks());
    defaults.remove("OrvaneUpdateAutomaticChecks");
    updates->setAutomaticallyChecks(true);
    // Once started, setting the flag goes only to the updater, so the removed key stays absent.
    EXPECT_FALSE(defaults.contains("OrvaneUpdateAutomaticChecks"));
}

TEST_F(UpdatesTest, PersistedAutomaticChecks)
{
    struct Case {
        const char* name;
        std::optional<nlohmann::json> stored;
        std::optional<nlohmann::json> entry;
        bool expected;
    };
    // A stored value wins over the info entry whenever present. A stored bool or number counts by
    // truth (2 true, 0 false), a stored string by its text, and any other stored type is false
    // without falling back to the entry. An entry counts as bool or string: YES, t, '  +007' and
    // '-1' are true, while no, 000, empty and a tab before YES are false, so leading spaces, a
    // sign and zeros are skipped but a tab is not. A number entry is false.
    const Case cases[] = {
        {"nothing anywhere", std::nullopt, std::nullopt, false},
        {"entry YES", std::nullopt, "YES", true},
        {"entry true", std::nullopt, true, true},
        {"entry false", std::nullopt, false, false},
        {"entry string with spaces, sign and zeros", std::nullopt, "  +007", true},
        {"entry string t", std::nullopt, "t", true},
        {"entry string no", std::nullopt, "no", false},
        {"entry string zeros", std::nullopt, "000", false},
        {"entry string empty", std::nullopt, "", false},
        {"entry string -1", std::nullopt, "-1", true},
        {"entry tab first", std::nullopt, "\tYES", false},
        {"entry number is another type", std::nullopt, 1, false},
        {"stored value wins", false, true, false},
        {"stored true", true, std::nullopt, true},
        {"stored number", 2, false, true},
        {"stored zero", 0, true, false},
        {"stored string", "yes", false, true},
        {"stored other type", nlohmann::json::array({true}), true, false},
    };
    for (const auto& c : cases) {
        // A fresh store for each case, so one case's stored value cannot leak into the next.
        DefaultsStore store;
        if (c.stored)
            store.set("OrvaneUpdateAutomaticChecks", *c.stored);
        // Info is an object even with no entry, so only the entry's presence varies between cases.
        nlohmann::json info = nlohmann::json::object();
        if (c.entry)
            info["OrvaneUpdateAutomaticChecks"] = *c.entry;
        EXPECT_EQ(Updates::persistedAutomaticChecks(store, info), c.expected) << c.name;
    }
}

TEST_F(UpdatesTest, ManualCheckActivatesFirstThenHoldsAndChecks)
{
    auto updates = started();
    updates->checkForUpdates();
    EXPECT_EQ(windows.calls, Calls{"activate"});
    // The check waits for activation: nothing reaches the updater until the queued callback runs.
    EXPECT_EQ(framework.state.checks, 0) << "waits for the application to come to the front";
    windows.completeActivations();
    EXPECT_EQ(windows.calls, (Calls{"activate", "hold"}));
    EXPECT_EQ(framework.state.checks, 1);
    EXPECT_TRUE(updates->isHolding());

    // A second check while already holding takes no new hold but is still forwarded.
    updates->checkForUpdates();
    windows.completeActivations();
    EXPECT_EQ(windows.holds, 1) << "one hold at a time";
    EXPECT_EQ(framework.state.checks, 2);
}

TEST_F(UpdatesTest, ManualCheckWhileTheUpdaterCannotCheckTakesNoHoldButForwards)
{
    auto updates = started();
    framework.state.canCheck = false;
    updates->checkForUpdates();
    windows.completeActivations();
    // With canCheck false, the completed activation forwards the check but records no hold.
    EXPECT_EQ(windows.calls, Calls{"activate"});
    EXPECT_FALSE(updates->isHolding());
    EXPECT_EQ(framework.state.checks, 1);
}

TEST_F(UpdatesTest, ActivationCompletingAfterTheWrapperIsGoneDoesNothing)
{
    auto updates = started();
    updates->checkForUpdates();
    // Destroying the wrapper destroys its controller; the activation callback still queued must
    // then do nothing.
    updates.reset();
    EXPECT_FALSE(framework.state.controllerAlive);
    windows.completeActivations();
    EXPECT_EQ(framework.state.checks, 0);
    EXPECT_EQ(windows.holds, 0);
}

TEST_F(UpdatesTest, ScheduledUpdateWhileBusyWaitsUntilIdle)
{
    auto updates = started();
    bool busy = true;
    updates->setIsBusy([&] { return busy; });
    // The delegate is the Updates object itself, as the first test asserts; this local shadows the
    // fixture member.
    auto& framework = *this->framework.state.delegate;

    EXPECT_TRUE(framework.supportsGentleScheduledUpdateReminders());
    EXPECT_FALSE(framework.shouldHandleShowingScheduledUpdate());
    // A scheduled, not user-initiated offer while busy is deferred: logged with its version, with
    // no hold and no activation.
    framework.willHandleShowingUpdate(false, "1.5", false);
    EXPECT_TRUE(updates->isWaiting());
    EXPECT_EQ(log, Calls{"INFO Обновления: версия 1.5 ждёт, пока приложение занято"});
    EXPECT_EQ(windows.calls, Calls{});

    busy = false;
    updates->appBecameIdle();
    updates->appBecameIdle();
    // The second appBecameIdle finds nothing waiting, so one check and one hold result.
    EXPECT_EQ(this->framework.state.checks, 1) << "only the first call starts a check";
    EXPECT_FALSE(updates->isWaiting());
    EXPECT_EQ(windows.calls, Calls{"hold"});

    // The check shows the update, user-initiated, and the cycle ends.
    framework.willHandleShowingUpdate(true, "1.5", true);
    EXPECT_EQ(log.back(), "INFO Обновления: показываю версию 1.5");
    // A user-initiated showing activates even though the hold is already taken.
    EXPECT_EQ(windows.calls, (Calls{"hold", "activate"})) << "already holding: no second hold";
    windows.completeActivations();
    // Cycle end releases the single hold.
    framework.updateCycleWillEnd();
    EXPECT_EQ(windows.calls, (Calls{"hold", "activate", "release"}));
    EXPECT_EQ(windows.holds, 0);
    EXPECT_FALSE(updates->isHolding());
}

TEST_F(UpdatesTest, IdleWithoutAWaitingUpdateDoesNothing)
{
    auto updates = started();
    updates->appBecameIdle();
    EXPECT_EQ(framework.state.checks, 0);
    EXPECT_EQ(windows.calls, Calls{});
}

TEST_F(UpdatesTest, ScheduledUpdateShownWhileIdleHoldsUntilTheCycleEnds)
{
    auto updates = started();
    auto& framework = *this->framework.state.delegate;
    EXPECT_TRUE(framework.shouldHandleShowingScheduledUpdate()) << "not busy by default";
    // When not busy, a scheduled offer is shown at once with a hold but no activation.
    framework.willHandleShowingUpdate(true, "2.0", false);
    EXPECT_EQ(windows.calls, Calls{"hold"}) << "a scheduled check does not activate";
    EXPECT_TRUE(updates->isHolding());
    framework.updateCycleWillEnd();
    EXPECT_EQ(windows.calls, (Calls{"hold", "release"}));
    // A second cycle end with no hold asks to return to the menu bar instead of releasing again.
    framework.updateCycleWillEnd();
    EXPECT_EQ(windows.calls, (Calls{"hold", "release", "returnToMenuBarIfIdle"}));
}

TEST_F(UpdatesTest, IdleWhileTheUpdaterCannotCheckTakesNoHold)
{
    auto updates = started();
    updates->setIsBusy([] { return true; });
    framework.state.delegate->willHandleShowingUpdate(false, "1.5", false);
    framework.state.canCheck = false;
    // Idle still forwards the waiting check when the updater cannot check, but takes no hold.
    updates->appBecameIdle();
    EXPECT_EQ(windows.calls, Calls{});
    EXPECT_EQ(framework.state.checks, 1);
}

TEST_F(UpdatesTest, ClearingIsBusyMeansNotBusy)
{
    auto updates = started();
    updates->setIsBusy([] { return true; });
    EXPECT_TRUE(updates->isBusy());
    // An empty function counts as not busy instead of being called.
    updates->setIsBusy({});
    EXPECT_FALSE(updates->isBusy());
}

TEST_F(UpdatesTest, FeedAddressOverride)
{
    auto updates = started();
    auto& framework = *this->framework.state.delegate;
    // Without an override, the delegate returns nullopt; a string under feedOverrideKey is
    // returned as it is, and a non-string value is ignored.
    EXPECT_EQ(framework.feedURLString(), std::nullopt);
    defaults.set(Updates::feedOverrideKey, "https://mirror.example/feed.xml");
    EXPECT_EQ(framework.feedURLString(), "https://mirror.example/feed.xml");
    defaults.set(Updates::feedOverrideKey, 5);
    EXPECT_EQ(framework.feedURLString(), std::nullopt);
}

TEST_F(UpdatesTest, FrameworkErrorsAreLoggedAndChangeNothing)
{
    auto updates = started();
    updates->setIsBusy([] { return true; });
    framework.state.delegate->willHandleShowingUpdate(false, "1.5", false);
    log.clear();
    // An abort is only logged with its domain and code; the waiting state survives, and no hold is
    // taken.
    framework.state.delegate->didAbort({"org.orvane.updates", -1001});
    EXPECT_EQ(log, Calls{"INFO Обновления: проверка остановлена (org.orvane.updates -1001)"});
    EXPECT_TRUE(updates->isWaiting());
    EXPECT_FALSE(updates->isHolding());
}

TEST(UpdatesTexts, AreRussian)
{
    EXPECT_EQ(Updates::unavailableText(),
        "Эта сборка Orvane не обновляется сама. Новая версия ставится так же, как эта: из исходного кода или пакетом.");
    EXPECT_EQ(Updates::menuTitle(), "Проверить обновления…");
    EXPECT_EQ(Updates::settingsTitle(), "Проверять обновления автоматически");
    EXPECT_NE(Updates::settingsHint().find("Раз в день"), std::string::npos);
    EXPECT_EQ(Updates::feedOverrideKey, "tarvikkit.updates.feedURL");
}

} // namespace
} // namespace orvane
