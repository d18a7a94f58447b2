/*
 * Pins down the geometry helpers behind the hand-drawn overlay look: the seeded generator,
 * resampling of polylines every three units of arc length, flattening of vector paths, wobbled
 * outlines and pencil ink built from samples. Most tests start from the same seeded generator.
 * They then compare it with a copy advanced by a known number of next() calls, so each helper's
 * count of random draws is fixed whatever its input. Sample counts, chunk sizes and wobble bounds
 * are checked against numbers worked out from the inputs.
 */
#include "app/overlay/logic/HandDrawn.h"
#include "app/overlay/logic/InkStrokes.h"
#include "app/overlay/logic/PencilPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

namespace orvane::overlay {
namespace {

// Each call builds a fresh generator from the same sixteen-byte seed, so two results compare equal
// until one of them draws.
SeededRandom zeroSeed()
{
    return SeededRandom(std::array<std::uint8_t, 16>{});
}

// Fixes the seeded state and first outputs to known constants, for the raw next() value, for the
// unit() conversion and for a seed of the bytes 0 to 15.
TEST(SeededRandom, SplitMixVectors)
{
    SeededRandom zero = zeroSeed();
    EXPECT_EQ(zero.state, 0u);
    EXPECT_EQ(zero.next(), 0xE220A8397B1DCDAFull);

    SeededRandom unit = zeroSeed();
    EXPECT_DOUBLE_EQ(unit.unit(), 0.8833108082136426);

    std::array<std::uint8_t, 16> counting{};
    for (int i = 0; i < 16; ++i)
        counting[i] = static_cast<std::uint8_t>(i);
    SeededRandom r(counting);
    EXPECT_EQ(r.state, 0x94156057D5326D3Cull);
    EXPECT_EQ(r.next(), 0x15DA564528ADDCA4ull);
}

TEST(SeededRandom, RangesUseTheComputedDifference)
{
    SeededRandom a = zeroSeed();
    SeededRandom b = zeroSeed();
    double u = b.unit();
    EXPECT_EQ(a.in(1.2, 2.2), 1.2 + u * 1.0000000000000002);
}

// Returns the x of sample i with no bounds check; callers assert the size first.
double at(const std::vector<PencilSample>& s, std::size_t i)
{
    return s[i].point.x;
}

TEST(InkStrokes, ResamplesEveryThreeUnits)
{
    struct Case {
        double length;
        std::vector<double> xs;
    };
    // Length 9 ends exactly on a sample. At 6.4 the trailing 0.4 is dropped, while at 6.6 the end
    // point 6.6 is kept as a final sample. A 0.005-long line yields no samples at all.
    const Case cases[] = {
        {9, {0, 3, 6, 9}},
        {6.4, {0, 3, 6}},
        {6.6, {0, 3, 6, 6.6}},
        {0.005, {}},
    };
    for (const auto& c : cases) {
        auto s = InkStrokes::samples({{0, 0}, {c.length, 0}});
        ASSERT_EQ(s.size(), c.xs.size()) << c.length;
        for (std::size_t i = 0; i < s.size(); ++i) {
            EXPECT_NEAR(at(s, i), c.xs[i], 1e-12) << c.length;
            // A line along +x gets the left-hand normal (-dy, dx). -0.0 compares equal to 0.0, so
            // the sign of the zero is not tested.
            EXPECT_EQ(s[i].normal, (Point{-0.0, 1})) << c.length;
        }
    }
    // No points, or a single point, give no samples rather than a degenerate one.
    EXPECT_TRUE(InkStrokes::samples({}).empty());
    EXPECT_TRUE(InkStrokes::samples({{1, 1}}).empty());
}

TEST(InkStrokes, CarryRunsAcrossCornersAndTinySegmentsAreSkipped)
{
    // 2 along x, a 0.005 hop, then 4 up: points at arc length 0, 3 and 6.
    auto s = InkStrokes::samples({{0, 0}, {2, 0}, {2.005, 0}, {2.005, 4}});
    // The 0.005 hop adds no sample. The 2 units before it carry across the corner, so the next
    // sample lands 1 unit up the vertical segment at arc length 3, at (2.005, 1).
    ASSERT_EQ(s.size(), 3u);
    EXPECT_NEAR(s[1].point.x, 2.005, 1e-12);
    EXPECT_NEAR(s[1].point.y, 1, 1e-12);
    EXPECT_NEAR(s[2].point.y, 4, 1e-12);
}

TEST(InkStrokes, HandAlwaysTakesThreeDraws)
{
    // Empty, one-unit and thirty-unit lines all advance the generator by exactly three next()
    // calls, so later draws do not shift with line length.
    for (const Polyline& line : {Polyline{}, Polyline{{0, 0}, {1, 0}}, Polyline{{0, 0}, {30, 0}}}) {
        SeededRandom r = zeroSeed();
        InkStrokes::hand(line, 2, r);
        SeededRandom expected = zeroSeed();
        expected.next();
        expected.next();
        expected.next();
        EXPECT_EQ(r, expected);
    }
}

TEST(InkStrokes, HandBowsAlongTheNormalOnly)
{
    SeededRandom r = zeroSeed();
    auto s = InkStrokes::hand({{0, 0}, {30, 0}}, 6, r);
    // Thirty units resampled every 3 gives 11 samples at x = 0, 3, ..., 30. Amplitude 6 moves them
    // only along the (0, 1) normal.
    ASSERT_EQ(s.size(), 11u);
    for (std::size_t i = 0; i < s.size(); ++i)
        EXPECT_NEAR(s[i].point.x, 3.0 * i, 1e-9); // a horizontal line moves only up and down
    // The same seed must reproduce the same stroke exactly.
    SeededRandom again = zeroSeed();
    EXPECT_EQ(InkStrokes::hand({{0, 0}, {30, 0}}, 6, again), s);
}

TEST(InkStrokes, FlattensCurvesIntoEightPointsFromTheCurrentPoint)
{
    VectorPath path;
    path.quadTo({5, 10}, {10, 0}); // no move: starts from (0, 0)
    path.moveTo({100, 100});
    path.lineTo({110, 100});
    path.cubicTo({110, 110}, {100, 110}, {100, 100});
    path.close();
    // Every move starts a new piece. Each curve adds eight points for t = 1/8 to 8/8, so the
    // starting point is not repeated, and the curve's last point is its end point.
    auto pieces = InkStrokes::flattenedPieces(path);
    ASSERT_EQ(pieces.size(), 2u);
    ASSERT_EQ(pieces[0].size(), 8u);
    EXPECT_NEAR(pieces[0][3].x, 5, 1e-12); // t = 4/8
    EXPECT_NEAR(pieces[0][3].y, 5, 1e-12);
    EXPECT_EQ(pieces[0][7], (Point{10, 0}));
    ASSERT_EQ(pieces[1].size(), 10u); // move, line, 8 curve points; the close adds none
    EXPECT_EQ(pieces[1].back(), (Point{100, 100}));
}

TEST(HandDrawn, EdgeNeedsEnoughPointsAndTakesFourDraws)
{
    SeededRandom r = zeroSeed();
    // Two points, or a shape too small to keep four samples, yield no outline and leave the
    // generator untouched.
    EXPECT_FALSE(HandDrawn::edge({{0, 0}, {10, 0}}, r));
    EXPECT_FALSE(HandDrawn::edge({{0, 0}, {1, 0}, {1, 1}}, r)); // too small to keep 4 samples
    EXPECT_EQ(r, zeroSeed());

    auto outline = HandDrawn::edge({{0, 0}, {30, 0}, {30, 30}, {0, 30}}, r);
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->size(), 40u); // 120 around, every 3, the repeated start dropped
    SeededRandom expected = zeroSeed();
    // A successful outline costs four draws.
    for (int i = 0; i < 4; ++i)
        expected.next();
    EXPECT_EQ(r, expected);
    for (Point p : *outline) // wobbles by at most a1 + a2 + a3 = 0.4 + 0.15 + 0.09
        EXPECT_LE(std::min({std::abs(p.x), std::abs(p.x - 30), std::abs(p.y), std::abs(p.y - 30)}), 0.64 + 1e-9);
}

TEST(HandDrawn, ShapeKeepsTheInputWhenAnyPieceFails)
{
    VectorPath path;
    path.moveTo({0, 0});
    path.lineTo({30, 0});
    path.lineTo({30, 30});
    path.close();
    path.moveTo({50, 50});
    path.lineTo({51, 50});
    SeededRandom r = zeroSeed();
    // The 1-unit second subpath cannot be wobbled, so the whole path comes back unchanged,
    // including the triangle that could have been. An empty path also stays empty.
    EXPECT_EQ(HandDrawn::shape(path, r), path);
    EXPECT_EQ(HandDrawn::shape(VectorPath{}, r), VectorPath{});

    VectorPath ellipse;
    ellipse.addEllipse({0, 0, 30, 30});
    SeededRandom s = zeroSeed();
    VectorPath wobbled = HandDrawn::shape(ellipse, s);
    EXPECT_NE(wobbled, ellipse);
    // An ellipse is wobbled and still ends with a close element.
    EXPECT_EQ(wobbled.elements().back().kind, VectorPath::Kind::close);
}

std::vector<PencilSample> straight(int count)
{
    // Length 3 * (count - 1) with samples every 3 gives exactly count samples. The test below
    // never calls this with 0.
    Polyline line{{0, 0}, {3.0 * (count - 1), 0}};
    return InkStrokes::samples(line);
}

int subpaths(const VectorPath& path)
{
    // Counts move elements, which is the number of subpaths.
    int n = 0;
    for (const auto& e : path.elements())
        n += e.kind == VectorPath::Kind::move;
    return n;
}

TEST(PencilPaths, NoInkUnderFourSamplesAndNoDraws)
{
    // With 0, 2 or 3 samples neither open nor closed ink is produced, and no draw is taken.
    for (int count : {0, 2, 3}) {
        auto s = count ? straight(count) : std::vector<PencilSample>{};
        ASSERT_EQ(static_cast<int>(s.size()), count);
        SeededRandom r = zeroSeed();
        EXPECT_FALSE(PencilPaths::ink(s, 2, r));
        EXPECT_FALSE(PencilPaths::closedInk(s, 2, r));
        EXPECT_EQ(r, zeroSeed());
    }
}

TEST(PencilPaths, LongStrokesAreFilledInChunksOfForty)
{
    struct Case {
        int samples;
        int chunks;
        std::size_t firstChunkPoints;
    };
    // outer[i..j] + caps of 7 points each + inner[j..i]
    const Case cases[] = {{4, 1, 4 + 7 + 4 + 7}, {41, 1, 41 + 7 + 41 + 7}, {42, 2, 41 + 41 + 7}};
    for (const auto& c : cases) {
        SeededRandom r = zeroSeed();
        auto path = PencilPaths::ink(straight(c.samples), 3, r);
        ASSERT_TRUE(path);
        EXPECT_EQ(subpaths(*path), c.chunks) << c.samples;
        std::size_t firstChunk = 0;
        // Counts elements from index 1 up to the first close. Adding 1 for the leading move gives
        // the first chunk's point count.
        for (std::size_t i = 1; i < path->elements().size(); ++i, ++firstChunk)
            if (path->elements()[i].kind == VectorPath::Kind::close)
                break;
        EXPECT_EQ(firstChunk + 1, c.firstChunkPoints) << c.samples;
        SeededRandom expected = zeroSeed();
        // Ink costs three draws whatever the sample count.
        for (int i = 0; i < 3; ++i)
            expected.next();
        EXPECT_EQ(r, expected);
    }
}

TEST(PencilPaths, WidthWavesAroundTheNominalWidth)
{
    SeededRandom r = zeroSeed();
    PencilPaths::InkWidth model(4, r);
    // The main period is drawn within 20% of 240, and the second is always 0.37 times the first.
    EXPECT_GE(model.periods[0], 240 * 0.8);
    EXPECT_LT(model.periods[0], 240 * 1.2);
    EXPECT_DOUBLE_EQ(model.periods[1], 0.37 * model.periods[0]);
    // fit rounds each period so that 1000 holds a whole number of cycles.
    model.fit(1000);
    EXPECT_NEAR(1000 / model.periods[0], std::round(1000 / model.periods[0]), 1e-9);
    EXPECT_NEAR(1000 / model.periods[1], std::round(1000 / model.periods[1]), 1e-9);

    auto [outer, inner] = PencilPaths::edges(straight(20), model);
    ASSERT_EQ(outer.size(), 20u);
    for (std::size_t i = 0; i < outer.size(); ++i) {
        // The full width stays within 25% of the nominal 4 at every sample.
        double full = outer[i].y - inner[i].y;
        EXPECT_GE(full, 4 * (1 - 0.25) - 1e-9);
        EXPECT_LE(full, 4 * (1 + 0.25) + 1e-9);
    }
    auto none = PencilPaths::edges({}, model);
    EXPECT_TRUE(none.first.empty());
    EXPECT_TRUE(none.second.empty());
}

TEST(PencilPaths, FitOfAnEmptyPeriodUsesOneRound)
{
    SeededRandom r = zeroSeed();
    PencilPaths::InkWidth model(4, r);
    model.periods[0] = 0;
    model.periods[1] = 1e9;
    // A zero period, and a period so long that 90 holds no whole cycle, both fall back to a single
    // cycle of 90.
    model.fit(90);
    EXPECT_EQ(model.periods[0], 90);
    EXPECT_EQ(model.periods[1], 90);
}

TEST(PencilPaths, EllipseSampleCounts)
{
    struct Case {
        Rect rect;
        std::size_t count;
    };
    // 40 × 50 and the very flat 93 × 0.5 give the same 48 samples, while the larger ellipses grow
    // with their size. Every case costs four draws.
    const Case cases[] = {{{0, 0, 40, 50}, 48}, {{0, 0, 93, 0.5}, 48}, {{0, 0, 60, 60}, 62}, {{0, 0, 200, 100}, 157}};
    for (const auto& c : cases) {
        SeededRandom r = zeroSeed();
        auto s = PencilPaths::ellipseLine(c.rect, 2, r);
        EXPECT_EQ(s.size(), c.count) << c.rect.width << "x" << c.rect.height;
        SeededRandom expected = zeroSeed();
        for (int i = 0; i < 4; ++i)
            expected.next();
        EXPECT_EQ(r, expected);
    }
}

TEST(PencilPaths, ClosedInkIsARingOfTwoLoops)
{
    SeededRandom r = zeroSeed();
    auto s = PencilPaths::ellipseLine({0, 0, 60, 60}, 3, r);
    auto ring = PencilPaths::closedInk(s, 3, r);
    ASSERT_TRUE(ring);
    // A closed ring is two subpaths, one per edge loop.
    EXPECT_EQ(subpaths(*ring), 2);
    EXPECT_EQ(PencilPaths::length({}, true), 0);
    // The closed length of a 6-long straight run adds the 6 back to its start, giving 12. The open
    // length is 6, and no samples give 0.
    EXPECT_NEAR(PencilPaths::length(straight(3), true), 12, 1e-12);
    EXPECT_NEAR(PencilPaths::length(straight(3), false), 6, 1e-12);
}

} // namespace
} // namespace orvane::overlay
