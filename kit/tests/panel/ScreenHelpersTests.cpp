#include "kit/panel/ScreenHelpers.h"
#include "kit/tests/support/DesktopFixture.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace orvane::kit {
namespace {

using ScreenHelpers::screenIndex;

TEST(ScreenIndex, PicksTheScreenOfTheFirstWindowLargerThan100By100)
{
    struct Case {
        const char* name;
        std::vector<QRect> windows;
        std::vector<QRect> screens;
        std::optional<std::size_t> expected;
    };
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
    for (const auto& c : cases)
        EXPECT_EQ(screenIndex(c.windows, c.screens), c.expected) << c.name;
}

TEST(ScreenHelpers, UnderMouseAndFrontmostFallBackToTheOneScreen)
{
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    EXPECT_EQ(ScreenHelpers::underMouse(), QGuiApplication::primaryScreen());
    EXPECT_EQ(ScreenHelpers::withFrontmostWindow(), QGuiApplication::primaryScreen());
}

TEST(ScreenHelpers, FrontmostWindowIsFoundThroughTheWindowManager)
{
    test::FocusTarget target;
    EXPECT_EQ(ScreenHelpers::withFrontmostWindow(), QGuiApplication::primaryScreen());
}

} // namespace
} // namespace orvane::kit
