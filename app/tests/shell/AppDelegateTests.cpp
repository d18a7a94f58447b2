// The delegate: launch order, a run the developer tools claim, quitting once,
// reopening, and the links and files opened with the application.

#include "app/shell/AppDelegate.h"
#include "app/tests/shell/ShellFixture.h"

#include <chrono>
#include <thread>

namespace orvane {
namespace {

// Builds an AppDelegate over the shell fixture's app model with hooks that only append a label to
// calls, so a test can read the order of launch, show, flush and save steps from one list. Each
// test chooses the tools hook's answer, which decides whether didFinishLaunching starts the model
// or hands the run to the developer tools. The delegate is kept in a member, so it lives until the
// test ends.
class DelegateTest : public test::ShellTest {
protected:
    AppDelegate& delegate(bool toolsClaim = false)
    {
        AppModel& app = build();
        AppDelegate::Hooks hooks;
        hooks.showWindow = [this](const std::string& id) { calls.push_back("show " + id); };
        hooks.toolsClaimRun = [this, toolsClaim] {
            calls.push_back("tools?");
            return toolsClaim;
        };
        hooks.attachWindows = [this] { calls.push_back("attach windows"); };
        hooks.installReportProviders = [this] { calls.push_back("providers"); };
        hooks.createStatusMenu = [this] { calls.push_back("status menu"); };
        // Seconds are cut to an int, so a three-second flush appears as flush 3.
        hooks.flushReports = [this](double seconds) { calls.push_back("flush " + std::to_string(int(seconds))); };
        hooks.saveWindows = [this] { calls.push_back("save windows"); };
        delegate_ = std::make_unique<AppDelegate>(app, std::move(hooks));
        return *delegate_;
    }
    std::unique_ptr<AppDelegate> delegate_;
};

TEST_F(DelegateTest, LaunchInstallsProvidersLetsToolsDeclineStartsThenShowsTheStatusMenu)
{
    AppDelegate& d = delegate();
    EXPECT_TRUE(d.didFinishLaunching());
    EXPECT_EQ(calls.at(0), "providers");
    EXPECT_EQ(calls.at(1), "tools?");
    EXPECT_EQ(calls.at(2), "attach windows");
    // No hook here adds reports off, so it comes from starting the model; its fourth place shows
    // the start happens only after the windows are attached.
    EXPECT_EQ(calls.at(3), "reports off") << "the model starts after the windows are attached";
    EXPECT_EQ(calls.back(), "status menu");
    EXPECT_TRUE(model->isStarted());
    // Advancing the fixture's main loop by one step lets the first-run handler run and reach the
    // showWindow hook.
    main.advance(1);
    EXPECT_EQ(callsMatching("show"), std::vector<std::string>{"show onboarding"}) << "the handler reaches the windows";
}

TEST_F(DelegateTest, AClaimedRunNeitherStartsNorShowsAStatusMenu)
{
    AppDelegate& d = delegate(true);
    EXPECT_FALSE(d.didFinishLaunching());
    EXPECT_FALSE(model->isStarted());
    // The fixture's tap is never created on a claimed run.
    EXPECT_FALSE(tap.exists());
    EXPECT_TRUE(callsMatching("status menu").empty());
    EXPECT_TRUE(callsMatching("attach").empty());
}

TEST_F(DelegateTest, QuittingCancelsRestoresSavesAndFlushesOnceHoweverItIsAsked)
{
    AppDelegate& d = delegate();
    d.didFinishLaunching();
    // Recording is started first, so quitting has a live session to cancel.
    model->startOrStopFromMenu();
    ASSERT_EQ(model->controller().state(), DictationState::recording);
    // The second call must do nothing, leaving one cancel, one restore, one flush and one window
    // save in total.
    d.willTerminate();
    d.willTerminate(); // SIGTERM after the session's end, say
    EXPECT_EQ(model->controller().state(), DictationState::idle);
    ASSERT_FALSE(effects->calls.empty());
    EXPECT_EQ(effects->calls.back(), "restore");
    EXPECT_EQ(callsMatching("flush"), std::vector<std::string>{"flush 3"});
    EXPECT_EQ(callsMatching("save windows"), std::vector<std::string>{"save windows"})
        << "the frames of windows left open are kept";
    // The settings document is written to the defaults during termination, even on a first run.
    EXPECT_TRUE(defaults.contains(SettingsStore::key)) << "a first-run document is stored at the end";
}

TEST_F(DelegateTest, ReopenShowsTheSettings)
{
    AppDelegate& d = delegate();
    d.handle(LaunchRequest::reopen());
    EXPECT_EQ(calls.back(), "show settings");
}

TEST_F(DelegateTest, LinksGoToTheControllerFilesToTranscriptionAndUnknownLinksAreLogged)
{
    AppDelegate& d = delegate();
    d.didFinishLaunching();
    model->settingsStore().update([](AppSettings& s) { s.general.allowURLControl = true; });

    d.open({"ORVANE://record", "orvane://cancel"});
    EXPECT_EQ(model->controller().state(), DictationState::recording) << "the first link only, scheme in any case";

    model->controller().cancel(true);
    log.clear();
    // A file path goes to file transcription and puts the controller in processing. The failed
    // read later shows an overlay message that starts with the fixed prefix.
    d.open({(folder.path() / "take.wav").string()});
    EXPECT_EQ(model->controller().state(), DictationState::processing) << "a file goes to the file transcription";
    // The file is read on a worker; its answer comes back through the main thread.
    for (int i = 0; i < 500 && model->controller().state() != DictationState::idle; ++i) {
        // Polls up to 500 times at 10 ms each, about five seconds, and settles every time so the
        // answer posted to the main thread gets delivered.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        settle();
    }
    ASSERT_EQ(model->controller().state(), DictationState::idle);
    EXPECT_EQ(model->overlay().model().message().rfind("Не удалось открыть файл: ", 0), 0u)
        << model->overlay().model().message();

    log.clear();
    // An unknown link is logged exactly once, with its path at the end of the line.
    d.open({"orvane://nonsense/path"});
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines().front().ends_with("nonsense/path")) << log.lines().front();
    EXPECT_TRUE(log.lines().front().starts_with("Неизвестная ссылка orvane:// — "));

    log.clear();
    // The escape character in the link must not reach the log unchanged.
    d.open({"orvane://nonsense\x1b[31m"});
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines().front().find('\x1b'), std::string::npos) << "escaped for the log";
    // An empty list of links only has to return; no further check follows the call.
    d.open({});
}

} // namespace
} // namespace orvane
