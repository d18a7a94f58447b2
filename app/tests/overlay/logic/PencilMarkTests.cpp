/*
 * Checks the pencil style's building blocks: PencilMark values (blobs, lines, loops and ellipses
 * with a stroke width) and the seeds and 16-byte identifiers that make each element's ink
 * repeatable. It also covers PencilDrawing's ink and loop sampling, and PencilMarks, which turn an
 * element's rectangle into its marks. A mark and an identifier built from a seed and a position go
 * into ink, which returns drawn elements, or nothing when the mark is too small to sample.
 * Equality and hashing are checked together so marks can serve as keys in unordered containers.
 */
#include "app/overlay/logic/PencilMark.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace orvane::overlay {
namespace {

TEST(PencilMark, EqualityNormalisesRectanglesAndSignedZeros)
{
    // A rectangle with a negative size is normalised first: origin 10 − 4 = 6, size 4, so both
    // blobs and their hashes match.
    EXPECT_EQ(PencilMark::blob({10, 10, -4, -4}), PencilMark::blob({6, 6, 4, 4}));
    EXPECT_EQ(hashValue(PencilMark::blob({10, 10, -4, -4})), hashValue(PencilMark::blob({6, 6, 4, 4})));
    // −0.0 and 0.0 compare and hash alike.
    EXPECT_EQ(PencilMark::line({{-0.0, 1}}, 2), PencilMark::line({{0.0, 1}}, 2));
    EXPECT_EQ(hashValue(PencilMark::line({{-0.0, 1}}, 2)), hashValue(PencilMark::line({{0.0, 1}}, 2)));
    // The stroke width is part of the value, and so is the kind of mark: an ellipse and a blob
    // over the same rectangle differ.
    EXPECT_NE(PencilMark::loop({0, 0, 4, 4}, 2, 1), PencilMark::loop({0, 0, 4, 4}, 2, 1.5));
    EXPECT_NE(PencilMark::ellipse({0, 0, 4, 4}, 1), PencilMark::blob({0, 0, 4, 4}));
    // The second blob normalises to the first, so the set keeps one.
    std::unordered_set<PencilMark> set{PencilMark::blob({0, 0, 4, 4}), PencilMark::blob({4, 4, -4, -4})};
    EXPECT_EQ(set.size(), 1u);
}

TEST(PencilMark, IdentifierCarriesSeedPositionAndTheFixedPattern)
{
    // The test expects the seed 45 as the first byte, the position 257 as 1 in the second byte
    // (its low byte), and the fixed pattern in the other fourteen.
    auto id = PencilDrawing::identifier(45, 257);
    const std::array<std::uint8_t, 16> expected{45, 1, 'O', 'R', 'V', 'A', 'N', 'E', 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(id, expected);
}

TEST(PencilMark, SeedsOfTheElements)
{
    EXPECT_EQ(PencilSeed::buttonRing(PillGlyph::xmark), 10);
    EXPECT_EQ(PencilSeed::buttonRing(PillGlyph::checkmark), 40);
    EXPECT_EQ(PencilSeed::buttonGlyph(PillGlyph::pause), 25);
    EXPECT_EQ(PencilSeed::buttonGlyph(PillGlyph::play), 35);
    // Level bar seeds count from 100 and wrap at 256: bar 155 gets 255 and bar 156 gets 0.
    EXPECT_EQ(PencilSeed::levelBar(0), 100);
    EXPECT_EQ(PencilSeed::levelBar(155), 255);
    EXPECT_EQ(PencilSeed::levelBar(156), 0);
    struct Case {
        const char* title;
        int seed;
    };
    // A card button's seed comes from its title; an empty title gives 200.
    const Case cards[]
        = {{"Вставить", 237}, {"Скопировать", 202}, {"Повторить", 249}, {"Запомнить", 231}, {"Нет", 220}, {"", 200}};
    for (const auto& c : cards)
        EXPECT_EQ(PencilSeed::cardButton(c.title), c.seed) << c.title;
}

TEST(PencilMark, InkIsTheSameOnEveryDrawAndDependsOnThePosition)
{
    const PencilMark ring = PencilMark::ellipse({0, 0, 26, 26}, 1.9);
    // The same mark and identifier give the same ink; changing only the position from 0 to 1
    // changes it.
    auto first = PencilDrawing::ink(ring, PencilDrawing::identifier(10, 0));
    auto again = PencilDrawing::ink(ring, PencilDrawing::identifier(10, 0));
    auto moved = PencilDrawing::ink(ring, PencilDrawing::identifier(10, 1));
    ASSERT_TRUE(first);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, moved);
}

TEST(PencilMark, InkComesBackInTheMarksOwnScale)
{
    // A vertical line from (10, 10) to (10, 30): the ink may wobble, but every point stays within
    // 3 of x = 10 and within 3 of the ends in y.
    auto ink = PencilDrawing::ink(PencilMark::line({{10, 10}, {10, 30}}, 2), PencilDrawing::identifier(1, 0));
    ASSERT_TRUE(ink);
    for (const auto& e : ink->elements())
        for (Point p : e.points) {
            EXPECT_NEAR(p.x, 10, 3);
            EXPECT_GT(p.y, 7);
            EXPECT_LT(p.y, 33);
        }
}

TEST(PencilMark, ShortLinesAndSinglePointsHaveNoInk)
{
    // A bar of height 3: its stroke is 1.4 long, so fewer than 4 samples in the tripled space.
    auto bar = PencilMarks::levelBar({0, 0, 3, 3});
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_FALSE(PencilDrawing::ink(bar[0], PencilDrawing::identifier(100, 0)));
    // Longest straight line without ink: 6.5 / 3 long.
    EXPECT_FALSE(PencilDrawing::ink(PencilMark::line({{0, 0}, {0, 2.16}}, 2), PencilDrawing::identifier(1, 0)));
    // 2.17 tripled is 6.51, just over 6.5, so this line gets ink while 2.16 does not.
    EXPECT_TRUE(PencilDrawing::ink(PencilMark::line({{0, 0}, {0, 2.17}}, 2), PencilDrawing::identifier(1, 0)));
    // A line of one point has no length to sample.
    EXPECT_FALSE(PencilDrawing::ink(PencilMark::line({{5, 5}}, 2), PencilDrawing::identifier(1, 0)));
    // A blob always has ink.
    EXPECT_TRUE(PencilDrawing::ink(PencilMark::blob({0, 0, 2.2, 2.2}), PencilDrawing::identifier(4, 2)));
}

TEST(PencilMark, LoopPointsRunRoundTheRectangleAndOverTheirStart)
{
    // The radius of 50 asked for is held to half the height, 20.
    auto points = PencilDrawing::loopPoints({0, 0, 100, 40}, 50);
    // r = 20: arcs of 11 points; top and bottom edges 60 long (3 pieces, 2 inner points);
    // left and right edges 0 long (2 pieces, 1 inner point); then the first two again.
    ASSERT_EQ(points.size(), 4u * 11 + 2 + 1 + 2 + 1 + 2);
    EXPECT_NEAR(points[0].x, 0, 1e-12); // the left side, at the corner's middle height
    EXPECT_NEAR(points[0].y, 20, 1e-12);
    EXPECT_NEAR(points[10].x, 20, 1e-12); // the top
    EXPECT_NEAR(points[10].y, 0, 1e-12);
    // The top edge spans x 20 to 80; a third of its 60 is 20, so this point is at 40.
    EXPECT_NEAR(points[11].x, 40, 1e-12); // a third along the top edge
    // The last two points repeat the first two, so the drawn loop closes over its start.
    EXPECT_EQ(points[points.size() - 2], points[0]);
    EXPECT_EQ(points[points.size() - 1], points[1]);
}

TEST(PencilMark, ElementMarks)
{
    const Rect pill{0, 0, 380, 40};
    // The outline sits 1 inside the pill, and its radius is half the inner height, 38 / 2 = 19.
    EXPECT_EQ(PencilMarks::outline(pill, false), (std::vector{PencilMark::loop({1, 1, 378, 38}, 19, 1.92)}));
    EXPECT_EQ(
        PencilMarks::outline({0, 0, 392, 120}, true), (std::vector{PencilMark::loop({1, 1, 390, 118}, 22, 1.92)}));
    // A card's outline radius is held to 22 at inner height 118, while this short card of inner
    // height 28 gets half, 14.
    EXPECT_EQ(PencilMarks::outline({0, 0, 392, 30}, true), (std::vector{PencilMark::loop({1, 1, 390, 28}, 14, 1.92)}));
    // The mode chip gets an underline 1 below its bottom, 5 + 20 + 1 = 26, inset 2 at each side:
    // 10 + 2 = 12 to 60 − 2 = 58.
    EXPECT_EQ(PencilMarks::modeChip({10, 5, 50, 20}), (std::vector{PencilMark::line({{12, 26}, {58, 26}}, 1.4)}));
    // The ring is inset 1.2 on each side: 26 − 2.4 = 23.6.
    EXPECT_EQ(PencilMarks::buttonRing({0, 0, 26, 26}), (std::vector{PencilMark::ellipse({1.2, 1.2, 23.6, 23.6}, 1.9)}));
    EXPECT_EQ(PencilMarks::buttonGlyph({0, 0, 52, 52}, PillGlyph::xmark),
        (std::vector{PencilMark::line({{18, 18}, {34, 34}}, 2), PencilMark::line({{34, 18}, {18, 34}}, 2)}));
    EXPECT_EQ(PencilMarks::buttonGlyph({0, 0, 26, 26}, PillGlyph::pause)[0].width, 2.5);
    EXPECT_EQ(PencilMarks::buttonGlyph({0, 0, 26, 26}, PillGlyph::play).size(), 1u);
    // The play glyph is one mark of five points.
    EXPECT_EQ(PencilMarks::buttonGlyph({0, 0, 26, 26}, PillGlyph::play)[0].points.size(), 5u);
    // With true the card button gets a loop whose radius is half its inner height, 20 / 2 = 10;
    // with false its first mark is a thinner 1.5 stroke.
    EXPECT_EQ(PencilMarks::cardButton({0, 0, 80, 22}, true), (std::vector{PencilMark::loop({1, 1, 78, 20}, 10, 1.7)}));
    EXPECT_EQ(PencilMarks::cardButton({0, 0, 80, 22}, false)[0].width, 1.5);
    EXPECT_EQ(PencilMarks::noticeIcon({0, 0, 16, 16}, true).size(), 3u);
    EXPECT_EQ(PencilMarks::noticeIcon({0, 0, 16, 16}, false)[0], PencilMark::ellipse({1, 1, 14, 14}, 1.8));
    // The bar is a stroke down its centre, 3 / 2 = 1.5, inset 0.8 at each end; at height 3 that
    // leaves 2.2 − 0.8 = 1.4, the stroke too short for ink above.
    EXPECT_EQ(PencilMarks::levelBar({0, 0, 3, 18}), (std::vector{PencilMark::line({{1.5, 0.8}, {1.5, 17.2}}, 2.6)}));
}

} // namespace
} // namespace orvane::overlay
