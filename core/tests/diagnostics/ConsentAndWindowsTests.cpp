/*
 * Exercises ReportsConsent and AppWindowsModel. ReportsConsent supplies fixed Russian consent
 * texts whatever the system language, decides when to ask, and passes consent changes on to a
 * Reporter. ReportsTestCommands handles the command-line switches that crash the app or send a
 * test report. The Reporter uses a fake client, a manual main-thread dispatcher and a manual
 * scheduler, so queued work and delays run only when a test drives them. AppWindowsModel runs
 * against a FakeDesktop that records policy changes, activation requests and front-window calls,
 * stamped with the scheduler's clock.
 */
#include "core/common/SystemLocale.h"
#include "core/diagnostics/AppWindowsModel.h"
#include "core/diagnostics/Log.h"
#include "core/diagnostics/ReportsConsent.h"
#include "core/tests/diagnostics/FakeReportClient.h"
#include "core/tests/support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace orvane {
namespace {

using test::FakeReportClient;
using test::FakeReportLog;

TEST(ReportsConsentTexts, RussianWhateverTheSystemLanguage)
{
    // The empty LocaleInfo stands for a system with no language, and the texts must not change for
    // it either.
    for (const LocaleInfo& system : {LocaleInfo{"ru", {"ru-RU"}}, LocaleInfo{"en", {"en-US"}}, LocaleInfo{}}) {
        SystemLocale::ScopedOverride locale(system);
        const std::string language = system.languageCode.value_or("none");
        EXPECT_EQ(ReportsConsent::settingsTitle(), "Отправлять отчёты об ошибках") << language;
        EXPECT_EQ(ReportsConsent::onboardingTitle(), "Помогите улучшить Orvane") << language;
        EXPECT_EQ(ReportsConsent::alertQuestion(), "Помогите улучшить Orvane?") << language;
        EXPECT_EQ(ReportsConsent::explanation(),
            "Если что-то сломается, разработчик получит технический отчёт: модель компьютера, версии, состояние "
            "приложения, журнал событий. Ваши тексты, записи и файлы никогда не отправляются.")
            << language;
        EXPECT_EQ(ReportsConsent::onboardingExplanation("Основные"),
            ReportsConsent::explanation() + " Это можно выключить в Настройках → Основные.")
            << language;
        EXPECT_EQ(ReportsConsent::alertText(), ReportsConsent::explanation() + " Это можно изменить в Настройках.")
            << language;
        EXPECT_EQ(ReportsConsent::sendButton(), "Отправлять") << language;
        EXPECT_EQ(ReportsConsent::notNowButton(), "Не сейчас") << language;
    }
}

TEST(ReportsConsentRule, AsksOnlyOnceAfterTheOnboardingWithAnEndpoint)
{
    // Only this one combination asks; flipping any single one of its three flags stops the
    // question.
    EXPECT_TRUE(ReportsConsent::shouldAsk(true, false, true));
    EXPECT_FALSE(ReportsConsent::shouldAsk(true, true, true));
    EXPECT_FALSE(ReportsConsent::shouldAsk(false, false, true));
    EXPECT_FALSE(ReportsConsent::shouldAsk(true, false, false));
}

class TestCommands : public ::testing::Test {
protected:
    // The client factory and the host's print, terminate and crash callbacks all point back into
    // this fixture, so their effects are counted instead of acting on the process. host must stay
    // declared after reporter and scheduler, because members are built in declaration order and
    // host is given them.
    TestCommands()
        : reporter([this] { return std::make_unique<FakeReportClient>(log); }, main)
        , host{reporter, scheduler, true, [this](std::string_view line) { printed += line; }, [this] { ++terminated; },
              [this] { ++crashed; }}
    {
        Log::setDirectory(folder.path());
        // A path inside a build folder makes the environment development, which the test-report
        // message below shows.
        reporter.setExecutablePath("/work/build/orvane");
    }
    // Runs anything the reporter left on the main queue before the members it refers to are
    // destroyed.
    ~TestCommands() override { main.runPending(); }

    test::TempFolder folder;
    FakeReportLog log;
    ManualMainThreadDispatcher main;
    ManualScheduler scheduler;
    Reporter reporter;
    std::string printed;
    int terminated = 0;
    int crashed = 0;
    ReportsTestCommands::Host host;
};

TEST_F(TestCommands, WithoutACommandNothingHappens)
{
    EXPECT_FALSE(ReportsTestCommands::run({"orvane", "--verbose"}, host));
    EXPECT_EQ(printed, "");
    EXPECT_EQ(terminated, 0);
}

TEST_F(TestCommands, WithoutAnEndpointBothCommandsWarnAndQuit)
{
    for (const char* command : {"--crash", "--send-test-report"}) {
        EXPECT_TRUE(ReportsTestCommands::run({"orvane", command}, host));
    }
    // Each command returns true and terminates once, even without an address, and the fake client
    // is never started.
    EXPECT_EQ(terminated, 2);
    EXPECT_EQ(printed.find("⚠️ у приложения нет адреса сервиса отчётов (DSN) — отчёты не отправляются, проверять "
                           "нечего\n"),
        0u);
    EXPECT_EQ(log.starts, 0);
}

TEST_F(TestCommands, WithoutTheUsersConsentNothingIsSent)
{
    reporter.configure("https://k@reports.example/1");
    host.consent = false;
    EXPECT_TRUE(ReportsTestCommands::run({"orvane", "--send-test-report"}, host));
    EXPECT_TRUE(ReportsTestCommands::run({"orvane", "--crash"}, host));
    main.runPending();
    // Draining the main queue and moving past the one-second crash delay shows that refused
    // consent blocks both the send and the delayed crash.
    scheduler.advance(2);
    EXPECT_EQ(log.starts, 0);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(crashed, 0);
    EXPECT_EQ(terminated, 2);
    EXPECT_NE(printed.find("отправка отчётов выключена"), std::string::npos);
}

TEST_F(TestCommands, CrashWinsAndTrapsASecondLater)
{
    reporter.configure("https://k@reports.example/1");
    // With both commands given, in any position relative to the program name, only the crash runs:
    // nothing is sent and nothing terminates.
    EXPECT_TRUE(ReportsTestCommands::run({"--send-test-report", "orvane", "--crash"}, host));
    EXPECT_TRUE(reporter.isEnabled());
    // The crash fires one second after the command: at 0.99 s nothing has happened, at 1.01 s it
    // has.
    scheduler.advance(0.99);
    EXPECT_EQ(crashed, 0);
    scheduler.advance(0.02);
    EXPECT_EQ(crashed, 1);
    EXPECT_EQ(terminated, 0);
    main.runPending();
    EXPECT_TRUE(log.events.empty());
}

TEST_F(TestCommands, TheTestReportIsSentFlushedAndNamesTheEnvironment)
{
    reporter.configure("https://k@reports.example/1");
    EXPECT_TRUE(ReportsTestCommands::run({"orvane", "--send-test-report"}, host));
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].message, "Тестовый отчёт из командной строки");
    // rfind with position 0 is a prefix check: the tag must begin with the source file path and a
    // colon.
    EXPECT_EQ(log.events[0].tags.at("where").rfind("diagnostics/ReportsConsent.cpp:", 0), 0u);
    EXPECT_EQ(log.flushes, 1);
    EXPECT_EQ(printed, "✅ отправлено — смотри список ошибок проекта в сервисе отчётов (окружение development)\n");
    EXPECT_EQ(terminated, 1);

    printed.clear();
    // An executable outside a build folder switches the environment to production and adds a
    // warning to the printed line.
    reporter.setExecutablePath("/usr/bin/orvane");
    EXPECT_TRUE(ReportsTestCommands::run({"orvane", "--send-test-report"}, host));
    EXPECT_EQ(printed,
        "✅ отправлено — смотри список ошибок проекта в сервисе отчётов (окружение production): копия не "
        "из папки сборки — отчёт выглядит как от пользователя\n");
}

TEST(ReportsConsentFollow, FollowsEveryChangeAndASecondCallOnlyWarns)
{
    test::TempFolder folder;
    Log::setDirectory(folder.path());
    FakeReportLog log;
    ManualMainThreadDispatcher main;
    Reporter reporter([&log] { return std::make_unique<FakeReportClient>(log); }, main);
    reporter.configure("https://k@reports.example/1");
    bool consent = false;
    std::function<void()> onChange;
    auto observe = [&](std::function<void()> callback) { onChange = std::move(callback); };
    ReportsConsent::follow(
        reporter, [&] { return consent; }, observe);
    // Consent starts false, so follow switches the reporter off at once instead of leaving it
    // undecided.
    EXPECT_EQ(reporter.gateState(), ReportSwitch::off);
    consent = true;
    // Calling the stored observer stands in for a change of the setting. Consent is now true, so
    // the reporter turns on and starts the client once.
    auto change = std::exchange(onChange, nullptr);
    change();
    EXPECT_TRUE(reporter.isEnabled());
    EXPECT_EQ(log.starts, 1);
    // A second follow, even with a reader that says false, leaves the reporter on and only logs a
    // warning.
    ReportsConsent::follow(
        reporter, [] { return false; }, observe);
    EXPECT_TRUE(reporter.isEnabled());
    Log::flush();
    std::ifstream in(Log::fileURL());
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("[WARN] ReportsConsent.follow вызван второй раз — игнорирую"), std::string::npos);
}

// A desktop that records what the model asks of it.
class FakeDesktop final : public AppWindowsModel::Desktop {
public:
    ActivationPolicy current = ActivationPolicy::accessory;
    bool active = false;
    // Whether a request makes the app active; when false, the model is expected to fall back to
    // forceActivation.
    bool activeAfterRequest = true;
    int hides = 0;
    int requests = 0;
    int forced = 0;
    std::vector<std::pair<AppWindowsModel::WindowId, double>> fronts;
    std::map<AppWindowsModel::WindowId, std::function<void()>> watchers;
    // Windows in this set refuse bringToFront, as a window closed meanwhile would.
    std::set<AppWindowsModel::WindowId> gone;
    // When set, each front call is stamped with scheduler time so tests can measure the model's
    // delays.
    const Clock* clock = nullptr;

    ActivationPolicy policy() const override { return current; }
    void setPolicy(ActivationPolicy p) override { current = p; }
    void hideApplication() override { ++hides; }
    void requestActivation() override
    {
        ++requests;
        active = activeAfterRequest;
    }
    bool isActive() const override { return active; }
    void forceActivation() override
    {
        ++forced;
        active = true;
    }
    bool bringToFront(AppWindowsModel::WindowId w) override
    {
        if (gone.count(w))
            return false;
        fronts.emplace_back(w, clock ? clock->uptime() : 0);
        return true;
    }
    void watchClose(AppWindowsModel::WindowId w, std::function<void()> closing) override { watchers[w] = closing; }
    void unwatchClose(AppWindowsModel::WindowId w) override { watchers.erase(w); }
    // Simulates the user closing a window by calling the watcher the model registered for it, if
    // any.
    void close(AppWindowsModel::WindowId w)
    {
        auto it = watchers.find(w);
        if (it != watchers.end())
            it->second();
    }
};

class AppWindowsTest : public ::testing::Test {
protected:
    // The desktop reads the same clock that the model's scheduler advances.
    AppWindowsTest() { desktop.clock = &scheduler.clock(); }
    FakeDesktop desktop;
    ManualScheduler scheduler;
    AppWindowsModel model{desktop, scheduler};
};

TEST_F(AppWindowsTest, ShowingAWindowTwiceTracksItOnceAndActivatesEachTime)
{
    // Showing twice registers one close watcher but requests activation each time, and the app
    // stays regular while a window is open.
    model.show(1);
    scheduler.advance(1);
    model.show(1);
    scheduler.advance(1);
    EXPECT_EQ(desktop.watchers.size(), 1u);
    EXPECT_EQ(desktop.current, ActivationPolicy::regular);
    EXPECT_EQ(desktop.requests, 2);
    EXPECT_TRUE(model.hasOpenWindows());
}

TEST_F(AppWindowsTest, ClosingTheLastWindowReturnsToTheTrayAndHides)
{
    model.show(1);
    model.show(2);
    scheduler.advance(1);
    // The policy stays regular until the last tracked window closes; only then does it drop to
    // accessory and hide once.
    desktop.close(1);
    EXPECT_EQ(desktop.current, ActivationPolicy::regular);
    desktop.close(2);
    EXPECT_EQ(desktop.current, ActivationPolicy::accessory);
    EXPECT_EQ(desktop.hides, 1);
    EXPECT_TRUE(model.isIdle());

    // With the hide flag off, closing the last window still returns the app to accessory but hides
    // nothing more.
    model.hidesAppWhenLastCloses = false;
    model.show(3);
    desktop.close(3);
    EXPECT_EQ(desktop.current, ActivationPolicy::accessory);
    EXPECT_EQ(desktop.hides, 1);
    scheduler.advance(1);
}

TEST_F(AppWindowsTest, AHoldKeepsTheApplicationRegularUntilItsRelease)
{
    model.show(1);
    // A hold keeps the app regular just as an open window does. A release with no hold leaves the
    // count at zero rather than going negative.
    model.hold();
    desktop.close(1);
    EXPECT_EQ(desktop.current, ActivationPolicy::regular);
    model.release();
    EXPECT_EQ(desktop.current, ActivationPolicy::accessory);
    EXPECT_EQ(desktop.hides, 1);
    model.release(); // without a hold: nothing
    EXPECT_EQ(model.holds(), 0);
    model.hold();
    EXPECT_EQ(desktop.current, ActivationPolicy::regular);
    model.release();
    EXPECT_EQ(desktop.current, ActivationPolicy::accessory);
    EXPECT_EQ(desktop.hides, 2);
    scheduler.advance(1);
}

TEST_F(AppWindowsTest, UntrackIsClosingAndReturningToTheTrayNeverHides)
{
    model.track(1);
    EXPECT_EQ(desktop.current, ActivationPolicy::accessory); // tracking alone changes no policy
    desktop.current = ActivationPolicy::regular;
    model.untrack(2); // never tracked
    EXPECT_EQ(desktop.current, ActivationPolicy::regular);
    model.returnToMenuBarIfIdle();
    EXPECT_EQ(desktop.current, ActivationPolicy::regular); // a window is open
    model.untrack(1);
    EXPECT_EQ(desktop.current, ActivationPolicy::accessory);
    desktop.current = ActivationPolicy::regular;
    model.returnToMenuBarIfIdle();
    EXPECT_EQ(desktop.current, ActivationPolicy::accessory);
    EXPECT_EQ(desktop.hides, 1); // from the untrack, not from the return
}

TEST_F(AppWindowsTest, ActivationTimings)
{
    // From the tray: 0.1 s, the request, 0.15 s, then the window.
    model.track(1);
    bool done = false;
    const double start = scheduler.clock().uptime();
    model.activate(1, [&] { done = true; });
    scheduler.advance(1);
    ASSERT_TRUE(done);
    ASSERT_EQ(desktop.fronts.size(), 1u);
    EXPECT_NEAR(desktop.fronts[0].second - start, 0.25, 1e-9);
    EXPECT_EQ(desktop.forced, 0);

    // Already regular and not honoured: forced, then the window 0.1 s later.
    desktop.activeAfterRequest = false;
    desktop.active = false;
    const double again = scheduler.clock().uptime();
    model.activate(1);
    scheduler.advance(1);
    EXPECT_EQ(desktop.forced, 1);
    ASSERT_EQ(desktop.fronts.size(), 2u);
    EXPECT_NEAR(desktop.fronts[1].second - again, 0.25, 1e-9);

    // Without a window: only the activation.
    model.activate(std::nullopt);
    scheduler.advance(1);
    EXPECT_EQ(desktop.fronts.size(), 2u);
    // A window gone meanwhile is not brought forward.
    desktop.gone.insert(1);
    model.activate(1);
    scheduler.advance(1);
    EXPECT_EQ(desktop.fronts.size(), 2u);
}

} // namespace
} // namespace orvane
