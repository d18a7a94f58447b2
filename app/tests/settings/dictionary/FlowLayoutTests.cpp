/*
 * Checks FlowLayout, which breaks sized items into lines no wider than a given width, with a fixed
 * spacing between items and between lines. arrange() gives each line's item indices, width and
 * height. sizeThatFits() gives the total size and place() each item's top-left point, both
 * following the line breaks the cases show. The boolean in FlowLayout{4, true} keeps the last item
 * with its neighbour.
 */
#include "app/settings/dictionary/FlowLayout.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvane::settings {
namespace {

struct ArrangeCase {
    const char* name;
    FlowLayout layout;
    std::vector<FlowSize> items;
    double width;
    std::vector<FlowLine> lines;
};

class ArrangeTest : public ::testing::TestWithParam<ArrangeCase> { };

TEST_P(ArrangeTest, BreaksLinesAsExpected)
{
    const auto& c = GetParam();
    EXPECT_EQ(c.layout.arrange(c.items, c.width), c.lines) << c.name;
}

constexpr double unlimited = std::numeric_limits<double>::infinity();

// 50 + 4 + 50 = 104 fits in 120, but a third item would need 158. When the last item is kept with
// its neighbour, item 1 moves down to join it, but stays put if the pair would overflow (50 + 4 +
// 80 = 134) or if it is alone on its line. After a move the line before is measured again, so {40,
// 18} alone is 18 high, not 30. An infinite width gives one line of 4 × 500 + 3 × 4 = 2012.
INSTANTIATE_TEST_SUITE_P(Lines, ArrangeTest,
    ::testing::Values(ArrangeCase{"no items give one empty line", {4, false}, {}, 100, {{{}, 0, 0}}},
        ArrangeCase{"three of 50 in 120 break after two", {4, false}, {{50, 22}, {50, 22}, {50, 22}}, 120,
            {{{0, 1}, 104, 22}, {{2}, 50, 22}}},
        ArrangeCase{"the last item takes its neighbour along", {4, true}, {{50, 22}, {50, 22}, {50, 22}}, 120,
            {{{0}, 50, 22}, {{1, 2}, 104, 22}}},
        ArrangeCase{"a last item that cannot fit beside the neighbour stays alone", {4, true},
            {{50, 22}, {50, 22}, {80, 22}}, 120, {{{0, 1}, 104, 22}, {{2}, 80, 22}}},
        ArrangeCase{"a single item on the line before keeps its place", {4, true}, {{100, 22}, {50, 22}}, 120,
            {{{0}, 100, 22}, {{1}, 50, 22}}},
        ArrangeCase{"the line before is measured again after the move", {4, true}, {{40, 18}, {40, 30}, {30, 18}}, 90,
            {{{0}, 40, 18}, {{1, 2}, 74, 30}}},
        ArrangeCase{"an item wider than the width stands alone", {4, false}, {{200, 22}, {10, 22}}, 120,
            {{{0}, 200, 22}, {{1}, 10, 22}}},
        ArrangeCase{"an exact fit stays on the line", {4, false}, {{58, 22}, {58, 22}}, 120, {{{0, 1}, 120, 22}}},
        ArrangeCase{"without a width everything is one line", {4, true}, {{500, 22}, {500, 22}, {500, 22}, {500, 22}},
            unlimited, {{{0, 1, 2, 3}, 2012, 22}}},
        ArrangeCase{
            "a line is as high as its tallest item", {4, false}, {{20, 22}, {20, 18}}, 100, {{{0, 1}, 44, 22}}}));

TEST(FlowLayout, SizeOfNoItemsIsZero)
{
    EXPECT_EQ((FlowLayout{4, true}.sizeThatFits({}, 100.0)), (FlowSize{0, 0}));
    EXPECT_EQ((FlowLayout{4, true}.sizeThatFits({}, std::nullopt)), (FlowSize{0, 0}));
}

TEST(FlowLayout, SizeAddsLineHeightsAndSpacing)
{
    const FlowLayout layout{4, false};
    const std::vector<FlowSize> items{{50, 22}, {50, 18}, {50, 20}};
    // This gives lines {0, 1}, 104 wide and 22 high, and {2}, 50 wide and 20 high, stacked with
    // spacing 4. With no width all three form one line of 50 × 3 + 4 × 2 = 158.
    EXPECT_EQ(layout.sizeThatFits(items, 120.0), (FlowSize{104, 22 + 4 + 20}));
    EXPECT_EQ(layout.sizeThatFits(items, std::nullopt), (FlowSize{158, 22}));
}

TEST(FlowLayout, AnOverwideItemReportsTheProposedWidth)
{
    // A lone item wider than the proposed width is reported at that width.
    EXPECT_EQ((FlowLayout{4, false}.sizeThatFits({{300, 22}}, 120.0)), (FlowSize{120, 22}));
}

TEST(FlowLayout, PlacesItemsLeftAlignedAndCentredInTheirLine)
{
    const FlowLayout layout{4, false};
    // In a width of 60, 20 + 4 + 30 = 54 fits, so the 18-high item sits at x = 24 and is centred 2
    // down in the 22-high line. The 100-wide item goes to its own line at y = 22 + 4 = 26.
    const auto points = layout.place({{20, 22}, {30, 18}, {100, 10}}, 60);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], (FlowPoint{0, 0}));
    EXPECT_EQ(points[1], (FlowPoint{24, 2}));
    EXPECT_EQ(points[2], (FlowPoint{0, 26}));
}

} // namespace
} // namespace orvane::settings
