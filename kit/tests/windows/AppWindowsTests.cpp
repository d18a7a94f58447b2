/*
 * Tests that drive AppWindows against the test desktop's window manager. A window that is shown
 * and activated becomes the active window over the focus target, and the policy turns regular.
 * Closing it makes the windows idle and the policy accessory again. A hold keeps the policy
 * regular past the last window until it is released. A window that is destroyed without closing
 * still leaves the windows idle.
 */
#include "kit/common/QtScheduler.h"
#include "kit/tests/support/DesktopFixture.h"
#include "kit/windows/AppWindows.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace orvane::kit {
namespace {

using namespace std::chrono_literals;
using test::desktop;
using test::FocusTarget;
using test::pump;

TEST(AppWindows, ShowingAWindowBringsItToTheFrontOverAnotherApplication)
{
    FocusTarget target;
    QtScheduler scheduler;
    AppWindows windows(scheduler);
    QWidget window;
    window.setWindowTitle("Настройки");
    new QLineEdit(&window);
    window.resize(400, 300);
    bool done = false;
    windows.show(&window);
    // Only the completion callback sets done, so the wait below fails with its message if the
    // activation never ends, instead of hanging.
    windows.activate(&window, [&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60'000)) << "the activation never ended";
    EXPECT_EQ(windows.policy(), ActivationPolicy::regular);
    EXPECT_TRUE(windows.hasOpenWindows());
    const auto id = static_cast<std::uint32_t>(window.winId());
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop().activeWindow() == id; }, 60'000))
        << "the window manager never made the window active";

    window.close();
    // The policy is checked only after the idle wait, since the switch back to accessory is
    // expected once the windows are idle.
    EXPECT_TRUE(QTest::qWaitFor([&] { return windows.isIdle(); }, 60'000));
    EXPECT_EQ(windows.policy(), ActivationPolicy::accessory);
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop().activeWindow() != id; }, 60'000))
        << "the closed window stays active";
}

TEST(AppWindows, AHoldKeepsTheApplicationRegularAfterItsLastWindow)
{
    QtScheduler scheduler;
    AppWindows windows(scheduler);
    QWidget window;
    window.resize(200, 100);
    windows.show(&window);
    pump(400ms);
    // The hold is taken while the window is still open, so the close removes the last window and
    // the policy stays regular; release then switches it to accessory at once, with no pump in
    // between.
    windows.hold();
    window.close();
    pump(50ms);
    EXPECT_EQ(windows.policy(), ActivationPolicy::regular);
    windows.release();
    EXPECT_EQ(windows.policy(), ActivationPolicy::accessory);
    EXPECT_TRUE(windows.isIdle());
}

TEST(AppWindows, ADestroyedWindowCountsAsClosed)
{
    QtScheduler scheduler;
    AppWindows windows(scheduler);
    {
        QWidget window;
        windows.show(&window);
        pump(100ms);
        EXPECT_TRUE(windows.hasOpenWindows());
    }
    pump(400ms); // the pending activation finds the window gone
    EXPECT_TRUE(windows.isIdle());
}

} // namespace
} // namespace orvane::kit
