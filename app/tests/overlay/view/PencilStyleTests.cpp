/*
 * Tests the pencil look of overlay shapes and the two pill styles. A PencilShape turns a rect into
 * marks and draws each mark into a path under an identifier built from its seed. When caching is
 * on, the path is also stored in the shared PencilCache under the seed and the marks. The tests
 * check that redrawing repeats exactly, the one-mark and no-mark cases, when the cache empties
 * itself, and the sizes and lookup of the plain and pencil styles.
 */
#include "ViewTestSupport.h"

#include "app/overlay/PencilPillStyle.h"
#include "app/overlay/PlainPillStyle.h"

#include <gtest/gtest.h>

namespace orvane::overlay {
namespace {

TEST(PencilShape, SameElementSameInkOnEveryDraw)
{
    PencilShape outline = PencilPillStyle::outlineShape(false);
    // Caching is off, so the second call draws the path again instead of reading it back; equal
    // paths then show the drawing is deterministic.
    outline.cached = false;
    QPainterPath a = outline.path(QRectF(0, 0, 380, 40));
    QPainterPath b = outline.path(QRectF(0, 0, 380, 40));
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a.isEmpty());
    QRectF bounds = a.boundingRect();
    // The 2.5 tolerance lets the pencil's wobble run slightly past the 380-wide rect at either
    // end.
    EXPECT_NEAR(bounds.left(), 0, 2.5);
    EXPECT_NEAR(bounds.right(), 380, 2.5);
}

TEST(PencilShape, OneMarkNeedsNoUnionAndNoMarksGiveNothing)
{
    // A single mark's path must match drawing that mark directly with the identifier made from 7
    // and 0, so no union changes it.
    PencilShape one{7, false, [](const Rect&) { return std::vector{PencilMark::blob({0, 0, 10, 10})}; }};
    EXPECT_EQ(one.path(QRectF(0, 0, 10, 10)),
        PencilShape::draw(PencilMark::blob({0, 0, 10, 10}), PencilDrawing::identifier(7, 0)));
    // Zero marks give an empty path rather than a degenerate one.
    PencilShape none{7, false, [](const Rect&) { return std::vector<PencilMark>{}; }};
    EXPECT_TRUE(none.path(QRectF(0, 0, 10, 10)).isEmpty());
}

TEST(PencilShape, TooShortMarksFallBackToThePlainStroke)
{
    // A bar 3 high: its stroke is the exact line, 2.6 wide with round caps.
    QPainterPath bar = PencilPillStyle::levelBarShape(0).path(QRectF(0, 0, 3, 3));
    QRectF b = bar.boundingRect();
    EXPECT_NEAR(b.width(), 2.6, 0.05);
    // The width equals the stroke, so the line is vertical and 1.4 long; each round cap adds 1.3,
    // giving 1.4 + 2.6 = 4.0.
    EXPECT_NEAR(b.height(), 1.4 + 2.6, 0.05);
}

TEST(PencilCache, EmptiesItselfPastFourHundredShapes)
{
    PencilCache cache;
    QPainterPath path;
    // Keys differ only in the x of their one blob, so key(0) to key(399) are 400 distinct keys.
    auto key = [](int n) { return PencilCache::Key{1, {PencilMark::blob({double(n), 0, 1, 1})}}; };
    for (int i = 0; i < 399; ++i)
        cache.store(key(i), path);
    EXPECT_EQ(cache.size(), 399u);
    cache.store(key(399), path); // 399 held: not emptied
    EXPECT_EQ(cache.size(), 400u);
    cache.store(key(0), path); // an existing key also counts as a write
    // With 400 held, this write first empties the cache and then stores, leaving only key(0).
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_TRUE(cache.find(key(0)));
    EXPECT_FALSE(cache.find(key(1)));
}

TEST(PencilCache, CachedShapesAreStoredUnderSeedAndMarks)
{
    PencilShape ring{10, true, [](const Rect& r) { return PencilMarks::buttonRing(r); }};
    QPainterPath drawn = ring.path(QRectF(0, 0, 26, 26));
    // The lookup uses only the seed and the marks for the same 26 by 26 rect, which matches the
    // key the shape stored under.
    auto found = PencilCache::shared().find({10, PencilMarks::buttonRing({0, 0, 26, 26})});
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, drawn);
}

TEST(PillStyles, DotSizesAndTheStyleOfASetting)
{
    // The application is created before any style object is built.
    testing::application();
    EXPECT_EQ(PlainPillStyle().recordingDotSize(), QSizeF(8, 8));
    EXPECT_EQ(PencilPillStyle().recordingDotSize(), QSizeF(9.6, 9.6));
    EXPECT_NE(dynamic_cast<const PencilPillStyle*>(&PillStyle::forID(PillStyleID::pencil)), nullptr);
    EXPECT_NE(dynamic_cast<const PlainPillStyle*>(&PillStyle::forID(PillStyleID::plain)), nullptr);
    // Twelve zero samples give a width of 58 and no samples give 0, while the height stays 18.
    EXPECT_EQ(PlainPillStyle().waveformSize(std::vector<float>(12, 0)), QSizeF(58, 18));
    EXPECT_EQ(PlainPillStyle().waveformSize({}), QSizeF(0, 18));
}

TEST(PillStyles, CardShapesKeepCornersOf22)
{
    QPainterPath card = pillShape(QRectF(0, 0, 392, 120), true);
    // A point 10 in from the corner lies outside a 22 corner but inside a 60 one.
    EXPECT_TRUE(card.contains(QPointF(8, 8)));
    // Passing false gives the rounder corner, so the same point (8, 8) falls outside.
    QPainterPath capsule = pillShape(QRectF(0, 0, 392, 120), false);
    EXPECT_FALSE(capsule.contains(QPointF(8, 8)));
}

} // namespace
} // namespace orvane::overlay
