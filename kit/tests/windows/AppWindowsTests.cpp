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
    windows.activate(&window, [&] { done = true; });
    for (int i = 0; i < 200 && !done; ++i)
        pump(10ms);
    ASSERT_TRUE(done);
    pump(300ms);
    EXPECT_EQ(windows.policy(), ActivationPolicy::regular);
    EXPECT_TRUE(windows.hasOpenWindows());
    EXPECT_EQ(desktop().activeWindow(), static_cast<std::uint32_t>(window.winId()));

    window.close();
    pump(300ms);
    EXPECT_TRUE(windows.isIdle());
    EXPECT_EQ(windows.policy(), ActivationPolicy::accessory);
    EXPECT_NE(desktop().activeWindow(), static_cast<std::uint32_t>(window.winId()));
}

TEST(AppWindows, AHoldKeepsTheApplicationRegularAfterItsLastWindow)
{
    QtScheduler scheduler;
    AppWindows windows(scheduler);
    QWidget window;
    window.resize(200, 100);
    windows.show(&window);
    pump(400ms);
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
