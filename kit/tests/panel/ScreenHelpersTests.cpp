/*
 * Tests the screen helpers in two ways: screenIndex as a pure function over tables of window and
 * screen rectangles, and underMouse and withFrontmostWindow on a headless desktop with two
 * monitors. On that desktop, xdotool moves the pointer and a FocusTarget's window, and the tests
 * then poll the helper until the window manager has caught up. The monitor count is requested
 * during static initialisation, which runs before the global desktop environment starts the
 * server, so the two monitors exist by the time any fixture's SetUp runs.
 */
#include "kit/panel/ScreenHelpers.h"
#include "kit/tests/support/DesktopFixture.h"

#include <QGuiApplication>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace orvane::kit {
namespace {

using ScreenHelpers::screenIndex;

// The window's centre decides, e.g. "left edge inclusive": 1240 + 400 / 2 = 1440, the second
// screen's first column, so index 1; at 1239 the centre is 1439, still on the first screen. A
// 100-wide or 100-high window is not larger than 100 and is skipped, but the first large window
// ends the search even if its centre, here 5200,5200, is on no screen.
TEST(ScreenIndex, PicksTheScreenOfTheFirstWindowLargerThan100By100)
{
    struct Case {
        const char* name;
        std::vector<QRect> windows;
        std::vector<QRect> screens;
        std::optional<std::size_t> expected;
    };
    // The second screen starts where the first ends, at x 1440.
    const std::vector<QRect> two{{0, 0, 1440, 900}, {1440, 0, 1920, 1080}};
    const std::vector<Case> cases{
        {"no screens", {{10, 10, 400, 400}}, {}, std::nullopt},
        {"only thin windows", {{0, 0, 100, 400}, {0, 0, 400, 100}}, two, std::nullopt},
        {"window on the second screen", {{1500, 100, 800, 600}}, two, 1},
        {"window on the first screen", {{100, 100, 800, 600}}, two, 0},
        {"thin windows are skipped", {{1500, 100, 100, 600}, {100, 100, 800, 600}}, two, 0},
        {"centre off every screen: later windows are not tried", {{5000, 5000, 400, 400}, {100, 100, 800, 600}}, two,
            std::nullopt},
        {"left edge inclusive", {{1240, 100, 400, 400}}, two, 1},
        {"right edge exclusive", {{1239, 100, 400, 400}}, two, 0},
    };
    // The case name is printed with a failure, so a failing row can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(screenIndex(c.windows, c.screens), c.expected) << c.name;
}

// The desktop of this binary: two monitors side by side, 1280 x 800 each.
[[maybe_unused]] const bool twoMonitors = test::requestMonitors(2);

class TwoScreens : public ::testing::Test {
protected:
    // SetUp uses fatal assertions, so a desktop with the wrong layout stops each test before its
    // body runs.
    void SetUp() override
    {
        screens = QGuiApplication::screens();
        ASSERT_EQ(screens.size(), 2) << "the desktop shows two monitors";
        ASSERT_EQ(screens[0]->geometry(), QRect(0, 0, 1280, 800));
        ASSERT_EQ(screens[1]->geometry(), QRect(1280, 0, 1280, 800));
    }

    // The pointer moved as a hand moves it; the server has it there once
    // xdotool has returned.
    static void movePointer(QPoint to)
    {
        // A fatal assertion in this void helper only returns from the helper, and the calling test
        // goes on.
        ASSERT_EQ(test::desktop().run({"xdotool", "mousemove", std::to_string(to.x()), std::to_string(to.y())}), 0);
    }

    // Whether the answer becomes `expected`: a moved window is seen once the
    // window manager has moved its frame.
    static bool becomes(const std::function<QScreen*()>& answer, QScreen* expected)
    {
        // Polls the helper until it returns the expected screen or 60 seconds pass.
        return QTest::qWaitFor([&] { return answer() == expected; }, 60'000);
    }

    QList<QScreen*> screens;
};

const QPoint onTheLeft{200, 400};
const QPoint onTheRight{1500, 400};

TEST_F(TwoScreens, UnderMouseIsTheScreenThatHoldsThePointer)
{
    struct Case {
        const char* name;
        QPoint pointer;
        int screen;
    };
    // 1280 is the right screen's first column, and 1279,799 is the left screen's last pixel.
    const Case cases[]{
        {"inside the right one", onTheRight, 1},
        {"inside the left one", onTheLeft, 0},
        {"first column of the right one", {1280, 0}, 1},
        {"last column of the left one", {1279, 799}, 0},
    };
    for (const auto& c : cases) {
        movePointer(c.pointer);
        EXPECT_EQ(ScreenHelpers::underMouse(), screens[c.screen]) << c.name;
    }
}

TEST_F(TwoScreens, AFrontmostWindowTooThinToDecideLeavesItToThePointer)
{
    test::FocusTarget target;
    const auto window = std::to_string(target.window());
    movePointer(onTheLeft);
    // The window goes to the right screen while the pointer stays on the left, so the window, not
    // the pointer, must be what chooses screen 1.
    ASSERT_EQ(test::desktop().run({"xdotool", "windowmove", window, "1500", "200"}), 0);
    ASSERT_TRUE(becomes(ScreenHelpers::withFrontmostWindow, screens[1])) << "the window decides first";
    // 400 x 90: no longer larger than 100 x 100, so the pointer decides.
    ASSERT_EQ(test::desktop().run({"xdotool", "windowsize", window, "400", "90"}), 0);
    EXPECT_TRUE(becomes(ScreenHelpers::withFrontmostWindow, screens[0])) << "the pointer's screen, not the window's";
    // With a thin window, moving only the pointer changes the answer at once.
    movePointer(onTheRight);
    EXPECT_EQ(ScreenHelpers::withFrontmostWindow(), screens[1]);
    movePointer(onTheLeft);
    EXPECT_EQ(ScreenHelpers::withFrontmostWindow(), screens[0]);
}

TEST_F(TwoScreens, TheFrontmostWindowsCentreDecidesNotThePointer)
{
    // The target's window is 500 x 300. Each case sends it to the other
    // screen, with the pointer on the screen that must not be chosen.
    test::FocusTarget target;
    const auto window = std::to_string(target.window());
    struct Case {
        const char* name;
        int left;
        int screen;
    };
    // For a 500-wide window at left 1100 the centre is 1350, on the right screen; at left 900 it
    // is 1150, on the left screen.
    const Case cases[]{
        {"wholly on the right", 1500, 1},
        {"wholly on the left", 100, 0},
        {"left edge on the left, centre on the right", 1100, 1},
        {"right edge on the right, centre on the left", 900, 0},
    };
    for (const auto& c : cases) {
        // The pointer is put on the screen that must not be chosen, so a helper that followed the
        // pointer would fail.
        movePointer(c.screen == 1 ? onTheLeft : onTheRight);
        ASSERT_EQ(test::desktop().run({"xdotool", "windowmove", window, std::to_string(c.left), "200"}), 0);
        EXPECT_TRUE(becomes(ScreenHelpers::withFrontmostWindow, screens[c.screen]))
            << c.name << ": got screen " << screens.indexOf(ScreenHelpers::withFrontmostWindow());
    }
}

} // namespace
} // namespace orvane::kit
