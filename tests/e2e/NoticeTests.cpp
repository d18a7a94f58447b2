// A notice of the application on a desktop without a tray: the application
// says once that its icon cannot be shown. A screen reader gets the notice as
// an alert, and the notice leaves the screen by itself after its time. The
// application keeps running, and a second start opens the settings, as the
// notice says.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/menu/StatusMenuController.h"
#include "platform/tests/audio/ChildProcess.h"
#include "tests/e2e/AccessibleUI.h"
#include "tests/e2e/E2EDesktop.h"
#include "tests/e2e/OrvaneApp.h"

namespace orvane::e2e {
namespace {

// X key code (evdev) of F6, the hotkey of the settings the application starts with.
constexpr unsigned xF6 = 72;

class NoticeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        desktop = std::make_unique<E2EDesktop>();
        // No tray host: nothing on this desktop can show the application's icon.
        started = desktop->start(ORVANE_INPUT_TARGET);
    }
    static void TearDownTestSuite() { desktop.reset(); }

    void SetUp() override { ASSERT_TRUE(started) << desktop->error(); }

    static inline std::unique_ptr<E2EDesktop> desktop;
    static inline bool started = false;
};

TEST_F(NoticeTest, TheNoTrayNoticeIsAnAlertThatGoesAwayAndASecondStartOpensTheSettings)
{
    OrvaneApp::writeSettings(OrvaneApp::cloudSettings());
    OrvaneApp app(ORVANE_APP, "http://127.0.0.1:9");
    ASSERT_TRUE(app.waitUntilReady(desktop->display(), xF6, 90))
        << "log:\n" << app.log() << "\nstandard error:\n" << app.standardError();

    const std::string title = menu::StatusMenuController::noTrayTitle;
    const auto notice = AccessibleUI::waitForPrefix(app.pid(), title, "alert", 60);
    ASSERT_TRUE(notice) << "no alert for the notice; the application shows:\n"
                        << (AccessibleUI::application(app.pid()) ? AccessibleUI::application(app.pid())->describe()
                                                                 : std::string("nothing"));
    EXPECT_EQ(notice->name(),
        title + ". " + menu::StatusMenuController::noTrayDetail) << "the whole notice is read out";

    // Seven seconds at most and the fade: a minute is plenty on a loaded machine.
    const bool gone = test::waitUntil(60, [&] {
        const auto application = AccessibleUI::application(app.pid());
        if (application && !application->findPrefix(title, "alert"))
            return true;
        // Walking the tree costs the application time: not too often.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return false;
    });
    EXPECT_TRUE(gone) << "the notice is still on the screen a minute later";
    ASSERT_TRUE(app.isRunning()) << "log:\n" << app.log();

    // Without a menu to reach them, the settings open on a second start.
    EXPECT_EQ(app.runAgain({}), 0);
    EXPECT_TRUE(AccessibleUI::waitFor(app.pid(), "Общие", "page tab", 60))
        << "a second start showed no settings window; the application shows:\n"
        << (AccessibleUI::application(app.pid()) ? AccessibleUI::application(app.pid())->describe()
                                                 : std::string("nothing"));
    EXPECT_TRUE(app.isRunning());
    app.stop();
}

} // namespace
} // namespace orvane::e2e
