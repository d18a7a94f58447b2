#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/text/QuietSplitter.h"

using namespace orvane;

namespace {

// Loud samples with silent stretches [from, to).
std::vector<float> loudWithSilence(std::size_t count, std::vector<std::pair<std::size_t, std::size_t>> silences = {})
{
    std::vector<float> samples(count, 0.5f);
    for (auto [from, to] : silences)
        std::fill(samples.begin() + static_cast<std::ptrdiff_t>(from),
            samples.begin() + static_cast<std::ptrdiff_t>(to), 0.0f);
    return samples;
}

std::vector<std::size_t> sizes(const std::vector<std::vector<float>>& pieces)
{
    std::vector<std::size_t> out;
    for (const auto& piece : pieces)
        out.push_back(piece.size());
    return out;
}

std::vector<float> concatenated(const std::vector<std::vector<float>>& pieces)
{
    std::vector<float> out;
    for (const auto& piece : pieces)
        out.insert(out.end(), piece.begin(), piece.end());
    return out;
}

} // namespace

TEST(QuietSplitter, ShortInputIsOnePieceOrNone)
{
    EXPECT_TRUE(QuietSplitter::split({}, 16000, 15).empty());
    auto exact = loudWithSilence(240000);
    auto pieces = QuietSplitter::split(exact, 16000, 15);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0], exact);
}

TEST(QuietSplitter, PlacesCutsAsSpecified)
{
    struct Case {
        const char* name;
        std::vector<float> samples;
        std::vector<std::size_t> expected;
    };
    const Case cases[] = {
        // Equal loudness everywhere: the earliest window of the search range
        // (160000) wins and the cut is its middle.
        {"constant 15.5 s", loudWithSilence(248000), {160400, 87600}},
        // The cut lies in the middle of the one silent window.
        {"silent window", loudWithSilence(300000, {{200000, 200800}}), {200400, 99600}},
        // Silence at the last window of the range cuts at 239600; a rest of
        // 0.5 s joins the piece before, a rest of exactly 1 s stands alone.
        {"rest of 0.5 s", loudWithSilence(239600 + 8000, {{239200, 240000}}), {247600}},
        {"rest of 1 s", loudWithSilence(239600 + 16000, {{239200, 240000}}), {239600, 16000}},
        // Three constant cuts: every piece but the last is lead + half long.
        {"several cuts", loudWithSilence(3 * 160400 + 100000), {160400, 160400, 160400, 100000}},
    };
    for (const Case& c : cases) {
        auto pieces = QuietSplitter::split(c.samples, 16000, 15);
        EXPECT_EQ(sizes(pieces), c.expected) << c.name;
        EXPECT_EQ(concatenated(pieces), c.samples) << c.name;
    }
}

TEST(QuietSplitter, PiecesStayWithinTheLimitAndKeepEverySample)
{
    std::vector<float> samples(16000 * 95);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i]
            = static_cast<float>(std::sin(static_cast<double>(i) * 0.01) * std::sin(static_cast<double>(i) * 0.00007));
    auto pieces = QuietSplitter::split(samples, 16000, 15);
    ASSERT_GT(pieces.size(), 6u);
    for (std::size_t k = 0; k + 1 < pieces.size(); ++k) {
        EXPECT_LE(pieces[k].size(), 240000u);
        EXPECT_GE(pieces[k].size(), 160400u);
    }
    EXPECT_LT(pieces.back().size(), 240000u + 16000u);
    EXPECT_EQ(concatenated(pieces), samples);
}

TEST(QuietSplitter, UnusableParametersCutNothing)
{
    auto samples = loudWithSilence(1000);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, double> cases[]
        = {{16000, 0}, {16000, -3}, {39, 0.001}, {nan, 1}, {16000, nan}, {inf, 1}, {16000, 1e300}};
    for (auto [rate, seconds] : cases) {
        auto pieces = QuietSplitter::split(samples, rate, seconds);
        ASSERT_EQ(pieces.size(), 1u) << rate << " " << seconds;
        EXPECT_EQ(pieces[0], samples);
    }
    // The smallest usable rate still makes progress with one-sample half windows.
    auto pieces = QuietSplitter::split(samples, 40, 1);
    EXPECT_EQ(concatenated(pieces), samples);
    EXPECT_GT(pieces.size(), 20u);
}
