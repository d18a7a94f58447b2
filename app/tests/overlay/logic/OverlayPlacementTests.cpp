/*
 * Checks the placement math of OverlayPlacement: turning accessibility rectangles into screen
 * coordinates with y measured from the bottom, deciding which caret or field rectangles can anchor
 * the overlay, and choosing the overlay's origin near an anchor or at the bottom centre of a
 * screen. Each test feeds literal rectangles and compares exact results, so every expected number
 * can be traced by hand. In origin, x starts 12 left of the anchor and y prefers the space above
 * it, a gap of 8 away. The result is clamped 4 inside the chosen screen and rounded half away from
 * zero.
 */
#include "app/overlay/logic/OverlayPlacement.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace orvane::overlay {
namespace {

namespace P = OverlayPlacement;
// Non-finite values for the usability cases below.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(OverlayPlacement, FlipsAccessibilityRectanglesIntoScreenSpace)
{
    // The screen height 900 flips y: 900 − 50 − 18 = 832.
    EXPECT_EQ(P::axToCocoa({100, 50, 2, 18}, 900), (Rect{100, 832, 2, 18}));
    // A negative size becomes its absolute value; x is kept as given.
    EXPECT_EQ(P::axToCocoa({100, 50, -2, -18}, 900), (Rect{100, 832, 2, 18}));
}

TEST(OverlayPlacement, UsableCaretRectangles)
{
    struct Case {
        Rect rect;
        bool usable;
    };
    // From the cases: a rectangle at exactly (0, 0) is rejected, but one nonzero coordinate is
    // enough; the height must be above 1 and below 400; infinite or NaN values and a negative
    // width are rejected, while a zero width passes.
    const Case cases[] = {
        {{0, 0, 2, 20}, false},
        {{0, 5, 2, 20}, true},
        {{5, 0, 2, 20}, true},
        {{5, 5, 2, 1}, false},
        {{5, 5, 2, 1.01}, true},
        {{5, 5, 2, 400}, false},
        {{5, 5, 2, 399.5}, true},
        {{inf, 5, 2, 20}, false},
        {{5, nan, 2, 20}, false},
        {{5, 5, -1, 20}, false},
        {{5, 5, nan, 20}, false},
        {{5, 5, 0, 20}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(P::isUsable(c.rect), c.usable)
            << c.rect.x << "," << c.rect.y << " " << c.rect.width << "x" << c.rect.height;
}

TEST(OverlayPlacement, FieldAnchorNeedsATextFieldOfSensibleSize)
{
    struct Case {
        std::optional<std::string> role;
        bool takesText;
        std::optional<Rect> frame;
        std::optional<Rect> anchor;
    };
    // With this frame and a screen height of 900, an accepted field yields an anchor 8 in from its
    // left edge, 900 − 100 − 16 = 784 high, 1 wide and 16 tall.
    const Rect frame{200, 100, 300, 40};
    // Text-like roles are accepted whatever takesText says; "section" and "panel" only when
    // takesText is true; other roles, a missing or empty role, or a missing frame give no anchor.
    // A width of 10 is too narrow while 10.5 passes, and heights of 5 and 2000 are both rejected.
    const Case cases[] = {
        {"text", false, frame, Rect{208, 784, 1, 16}},
        {"entry", false, frame, Rect{208, 784, 1, 16}},
        {"combo box", false, frame, Rect{208, 784, 1, 16}},
        {"terminal", false, frame, Rect{208, 784, 1, 16}},
        {"password text", false, frame, Rect{208, 784, 1, 16}},
        {"section", true, frame, Rect{208, 784, 1, 16}},
        {"panel", true, frame, Rect{208, 784, 1, 16}},
        {"section", false, frame, std::nullopt},
        {"document web", true, frame, std::nullopt},
        {"push button", true, frame, std::nullopt},
        {std::nullopt, true, frame, std::nullopt},
        {"", true, frame, std::nullopt},
        {"entry", false, std::nullopt, std::nullopt},
        {"entry", false, Rect{200, 100, 10, 40}, std::nullopt},
        {"entry", false, Rect{200, 100, 10.5, 40}, Rect{208, 784, 1, 16}},
        {"entry", false, Rect{200, 100, 300, 5}, std::nullopt},
        {"entry", false, Rect{200, 100, 300, 2000}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(P::fieldAnchor(c.role, c.takesText, c.frame, 900), c.anchor) << c.role.value_or("<none>");
}

TEST(OverlayPlacement, OriginAboveTheAnchorWithRoom)
{
    // Worked: x = 514 − 12 = 502 and y = 290 + 16 + the gap 8 = 314.
    const std::vector<Rect> screens{{0, 0, 1440, 875}};
    // The mouse anchor of a pointer at (500, 300): the pill's corner 12 left of it, 8 above it.
    EXPECT_EQ(P::origin({380, 40}, {514, 290, 1, 16}, screens, 8), (Point{502, 314}));
}

TEST(OverlayPlacement, OriginCases)
{
    struct Case {
        const char* name;
        Size size;
        Rect anchor;
        std::vector<Rect> screens;
        Point origin;
    };
    const std::vector<Rect> one{{0, 0, 1440, 875}};
    // Near the top, 850 + 18 + 8 + 40 passes 875, so the pill goes below: 850 − 8 − 40 = 802. At
    // the left edge 3 − 12 = −9 clamps to 4; at the right the limit is 1440 − 380 − 4 = 1056. Too
    // wide, 1440 − 1500 − 4 = −64 beats the left limit; too tall, 875 − 900 − 4 = −29 beats the
    // bottom limit.
    const Case cases[] = {
        {"near the top goes below", {380, 40}, {600, 850, 2, 18}, one, {588, 802}},
        {"near the left edge", {380, 40}, {3, 400, 2, 18}, one, {4, 426}},
        {"near the right edge", {380, 40}, {1430, 400, 2, 18}, one, {1056, 426}},
        {"wider than the screen: the right limit wins", {1500, 40}, {100, 400, 2, 18}, one, {-64, 426}},
        {"below the screen clamps up", {380, 40}, {600, -50, 2, 18}, one, {588, 4}},
        {"taller than the screen: the top limit wins", {380, 900}, {600, 400, 2, 18}, one, {588, -29}},
        {"no screens: 1440 x 900", {380, 40}, {600, 880, 2, 16}, {}, {588, 832}},
        {"second screen holds the anchor", {380, 40}, {2000, 400, 2, 18}, {{0, 0, 1440, 900}, {1440, 0, 1920, 1080}},
            {1988, 426}},
        {"anchor on no screen: the nearest", {380, 40}, {1000, 1100, 2, 18}, {{0, 0, 1440, 900}, {1440, 0, 1920, 1080}},
            {988, 856}},
        {"equally near: the first", {380, 40}, {1499, 1099, 2, 2}, {{1000, 0, 400, 1000}, {1600, 0, 400, 1000}},
            {1016, 956}},
        {"halves round away from zero (positive)", {100, 40}, {22.5, 400, 1, 18}, one, {11, 426}},
        {"halves round away from zero (negative)", {100, 40}, {-0.5, 400, 1, 18}, {{-200, 0, 1440, 875}}, {-13, 426}},
    };
    // With no screens a 1440 × 900 screen is assumed: 880 + 16 + 8 + 40 passes 900, so 880 − 8 −
    // 40 = 832. The anchor at y 1100 is on no screen, the first is nearest and its limit 900 − 40
    // − 4 = 856 applies. In the tie the anchor is 99 from each screen and the first wins: 1400 −
    // 380 − 4 = 1016 and 1000 − 40 − 4 = 956.
    for (const auto& c : cases)
        EXPECT_EQ(P::origin(c.size, c.anchor, c.screens, 8), c.origin) << c.name;
}

TEST(OverlayPlacement, HalvesRoundAwayFromZero)
{
    // x = anchor minX − 12 = 10.5 and −10.5, far from every clamp.
    const std::vector<Rect> wide{{-1000, 0, 3000, 900}};
    // 22.5 − 12 = 10.5 rounds to 11 and 1.5 − 12 = −10.5 rounds to −11; for y, 100.5 + 16 + 8 =
    // 124.5 rounds to 125.
    EXPECT_EQ(P::origin({10, 10}, {22.5, 100, 1, 16}, wide, 8).x, 11);
    EXPECT_EQ(P::origin({10, 10}, {1.5, 100, 1, 16}, wide, 8).x, -11);
    EXPECT_EQ(P::origin({10, 10}, {22, 100.5, 1, 16}, wide, 8).y, 125);
}

TEST(OverlayPlacement, BottomCentre)
{
    // x centres the width in the visible frame, (1440 − 200) / 2 = 620, and y sits 80 above the
    // frame's bottom, 25 + 80 = 105.
    EXPECT_EQ(P::bottomCenter({200, 40}, {0, 25, 1440, 875}, 80), (Point{620, 105}));
    EXPECT_EQ(P::bottomCenter({201, 999}, {0, 25, 1440, 875}, 80), (Point{620, 105})); // 619.5 rounds up; height unused
    EXPECT_EQ(P::bottomCenter({1, 1}, {}, 80), (Point{-1, 80}));                       // −0.5 rounds away from zero
}

} // namespace
} // namespace orvane::overlay
