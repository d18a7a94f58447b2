/*
 * Tests WindowManager on a real desktop session. The fixture registers the settings, onboarding
 * and history windows from WindowTable with content factories that count each build, then attaches
 * the manager; show builds a window once and brings it forward, and close releases it. Activation,
 * release and frame saving happen through the Qt event loop, so tests pump it and poll the
 * desktop's active window. The settings window's frame is stored in the defaults as "x y width
 * height", either once the window rests or at once through saveFrames or the manager's
 * destruction.
 */
#include "app/windows/WindowManager.h"
#include "core/tests/support/TempFolder.h"
#include "kit/common/QtScheduler.h"
#include "kit/tests/support/DesktopFixture.h"

#include <QLabel>
#include <gtest/gtest.h>
#include <sstream>

namespace orvane::windows {
namespace {

using namespace std::chrono_literals;
using test::desktop;
using test::pump;

class WindowManagerOnDesktop : public ::testing::Test {
protected:
    WindowManagerOnDesktop()
    {
        // Windows are registered before attach; the manager opens nothing while detached.
        manager.registerWindow(WindowTable::settings, WindowTable::settingsWindow(content("settings")));
        manager.registerWindow(WindowTable::onboarding, WindowTable::onboardingWindow(content("onboarding")));
        manager.registerWindow(WindowTable::history, WindowTable::historyWindow(content("history")));
        manager.attach();
    }

    // Each factory counts its builds under its id, so a test can tell a reused window from a fresh
    // one.
    std::function<std::unique_ptr<QWidget>()> content(std::string id)
    {
        return [this, id] {
            ++built[id];
            return std::make_unique<QLabel>(QString::fromStdString(id));
        };
    }

    // Waits until the window manager reports the window as active.
    bool becomesActive(QWidget* window)
    {
        // Activation arrives asynchronously from the desktop, so this polls every 20 ms for up to
        // a minute.
        const auto limit = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < limit) {
            if (desktop().activeWindow() == static_cast<std::uint32_t>(window->winId()))
                return true;
            pump(20ms);
        }
        return false;
    }
    // Pumps the event loop until `done` holds; false after a minute.
    static bool waitUntil(const std::function<bool()>& done)
    {
        const auto limit = std::chrono::steady_clock::now() + 60s;
        while (!done() && std::chrono::steady_clock::now() < limit)
            pump(20ms);
        // done is checked once more after the loop, so a condition met right at the deadline still
        // counts.
        return done();
    }
    // The settings window's frame as stored; nothing when none is.
    std::optional<QRect> storedFrame() const
    {
        // A missing key or text that does not parse as four integers gives nothing.
        const auto text = defaults.string("orvane.windowFrame.OrvaneSettings");
        if (!text)
            return std::nullopt;
        std::istringstream in(*text);
        int x = 0, y = 0, width = 0, height = 0;
        if (!(in >> x >> y >> width >> height))
            return std::nullopt;
        return QRect(x, y, width, height);
    }
    void closeAndSettle(const std::string& id)
    {
        manager.close(id);
        // The pump lets the deferred close and release run before the next check.
        pump(100ms);
    }

    // Order matters: folder before defaults, scheduler before appWindows, and all of them before
    // manager, since each is built from an earlier one; destruction in reverse removes the manager
    // first.
    test::TempFolder folder;
    DefaultsStore defaults{folder / "defaults.json"};
    kit::QtScheduler scheduler;
    kit::AppWindows appWindows{scheduler};
    WindowManager manager{appWindows, defaults};
    std::map<std::string, int> built;
};

TEST_F(WindowManagerOnDesktop, AskingTwiceOpensOneWindowAndBringsItForward)
{
    manager.show(WindowTable::settings);
    QWidget* settings = manager.window(WindowTable::settings);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->windowTitle(), "Настройки Orvane");
    EXPECT_TRUE(becomesActive(settings));

    manager.show(WindowTable::history);
    QWidget* history = manager.window(WindowTable::history);
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(becomesActive(history));

    // Asking again returns the same widget and activates it, and each factory ran only once.
    manager.show(WindowTable::settings);
    EXPECT_EQ(manager.window(WindowTable::settings), settings);
    EXPECT_TRUE(becomesActive(settings));
    EXPECT_EQ(built["settings"], 1);
    EXPECT_EQ(built["history"], 1);
}

TEST_F(WindowManagerOnDesktop, AClosedWindowIsForgottenAndTheNextRequestBuildsAFreshOne)
{
    std::vector<std::string> closing;
    manager.willClose = [&](const std::string& id, QWidget*) { closing.push_back(id); };
    manager.show(WindowTable::onboarding);
    QPointer<QWidget> first = manager.window(WindowTable::onboarding);
    ASSERT_TRUE(first);
    // Lets the window settle on screen before it is closed.
    pump(200ms);
    closeAndSettle(WindowTable::onboarding);
    EXPECT_FALSE(manager.isOpen(WindowTable::onboarding));
    EXPECT_EQ(closing, std::vector<std::string>{"onboarding"});
    // QPointer turns null once the widget is deleted, which shows the manager released it.
    EXPECT_FALSE(first); // released
    EXPECT_TRUE(appWindows.isIdle());

    manager.show(WindowTable::onboarding);
    EXPECT_TRUE(manager.isOpen(WindowTable::onboarding));
    // The second show runs the factory again, so onboarding has been built twice.
    EXPECT_EQ(built["onboarding"], 2);
    closeAndSettle(WindowTable::onboarding);
}

TEST_F(WindowManagerOnDesktop, NothingOpensBeforeTheRootModelIsAttachedOrAfterItIsGone)
{
    // While detached even a registered id does not open; an unregistered id never opens; no
    // factory runs at all.
    manager.detach();
    manager.show(WindowTable::settings);
    EXPECT_FALSE(manager.isOpen(WindowTable::settings));
    manager.show("unknown");
    EXPECT_FALSE(manager.isOpen("unknown"));
    manager.attach();
    manager.show("unknown");
    EXPECT_FALSE(manager.isOpen("unknown"));
    EXPECT_TRUE(built.empty());
}

TEST_F(WindowManagerOnDesktop, SizesFollowTheTable)
{
    manager.show(WindowTable::onboarding);
    manager.show(WindowTable::history);
    manager.show(WindowTable::settings);
    pump(200ms);
    QWidget* onboarding = manager.window(WindowTable::onboarding);
    // Onboarding is fixed at 780 by 560; history opens at 760 by 560 and a resize to 300 by 200 is
    // held at its 640 by 460 minimum.
    EXPECT_EQ(onboarding->size(), QSize(780, 560));
    EXPECT_EQ(onboarding->minimumSize(), onboarding->maximumSize()); // cannot be resized
    QWidget* history = manager.window(WindowTable::history);
    EXPECT_EQ(history->windowTitle(), "История");
    EXPECT_EQ(history->size(), QSize(760, 560));
    history->resize(300, 200);
    EXPECT_EQ(history->size(), QSize(640, 460));
    QWidget* settings = manager.window(WindowTable::settings);
    EXPECT_EQ(settings->minimumSize(), QSize(760, 540));
    closeAndSettle(WindowTable::onboarding);
    closeAndSettle(WindowTable::history);
    closeAndSettle(WindowTable::settings);
}

TEST_F(WindowManagerOnDesktop, TheSettingsWindowReopensWhereItWasLeft)
{
    manager.show(WindowTable::settings);
    QWidget* settings = manager.window(WindowTable::settings);
    ASSERT_TRUE(becomesActive(settings));
    settings->setGeometry(QRect(120, 90, 820, 600));
    pump(200ms);
    const QRect placed = settings->geometry();
    closeAndSettle(WindowTable::settings);

    // A new manager, as after a relaunch, with the same defaults.
    WindowManager again(appWindows, defaults);
    again.registerWindow(WindowTable::settings, WindowTable::settingsWindow(content("settings")));
    again.attach();
    again.show(WindowTable::settings);
    QWidget* reopened = again.window(WindowTable::settings);
    ASSERT_TRUE(becomesActive(reopened));
    EXPECT_EQ(reopened->geometry(), placed);
    again.close(WindowTable::settings);
    pump(100ms);
}

TEST_F(WindowManagerOnDesktop, AWindowThatMovesIsSavedOnceItRestsWhileStillOpen)
{
    manager.show(WindowTable::settings);
    QWidget* settings = manager.window(WindowTable::settings);
    ASSERT_TRUE(becomesActive(settings));
    // A drag: moves and resizes one after the other.
    for (int step = 0; step <= 4; ++step)
        settings->setGeometry(QRect(100 + 10 * step, 80 + 5 * step, 800 + 4 * step, 580 + 2 * step));
    const QRect last(140, 100, 816, 588);
    ASSERT_EQ(settings->geometry(), last);
    EXPECT_NE(storedFrame(), last) << "nothing is written while the window moves";

    // The event loop has to run for the rest to be noticed; the window must still be open and
    // where it was left.
    EXPECT_TRUE(waitUntil([&] { return storedFrame() == last; }))
        << "stored at x " << storedFrame().value_or(QRect()).x() << ", the window at x " << settings->geometry().x();
    EXPECT_EQ(settings->geometry(), last);
    EXPECT_TRUE(manager.isOpen(WindowTable::settings));
    closeAndSettle(WindowTable::settings);
}

// The application quits with the window open: the move before it is kept
// without a close and before the window rests.
TEST_F(WindowManagerOnDesktop, AWindowLeftOpenAtQuitKeepsItsLastFrame)
{
    struct Case {
        const char* end;
        QRect frame;
        std::function<void(std::unique_ptr<WindowManager>&)> quit;
    };
    const std::vector<Case> cases = {
        {"the quit sequence", QRect(150, 120, 780, 560), [](auto& host) { host->saveFrames(); }},
        {"the window host torn down", QRect(90, 70, 840, 600), [](auto& host) { host.reset(); }},
    };
    // Each case uses a fresh manager on the same defaults, and the frame must be stored by quit
    // alone.
    for (const Case& c : cases) {
        auto host = std::make_unique<WindowManager>(appWindows, defaults);
        host->registerWindow(WindowTable::settings, WindowTable::settingsWindow(content("settings")));
        host->attach();
        host->show(WindowTable::settings);
        QWidget* settings = host->window(WindowTable::settings);
        ASSERT_TRUE(becomesActive(settings)) << c.end;
        settings->setGeometry(c.frame);
        ASSERT_EQ(settings->geometry(), c.frame) << c.end;
        // No event loop in between: the rest timer cannot have run.
        c.quit(host);
        EXPECT_EQ(storedFrame(), c.frame) << c.end;
        // Only a host still alive has a window left to close.
        if (host) {
            host->close(WindowTable::settings);
            pump(100ms);
        }
    }
}

} // namespace
} // namespace orvane::windows
