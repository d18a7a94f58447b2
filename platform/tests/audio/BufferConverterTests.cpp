/*
 * Tests how BufferConverter turns interleaved float audio into another sample rate and channel
 * count. `make` returns null for a format pair it will not handle. `convert` returns an optional
 * buffer: with `false` each call starts fresh, and with `true` state carries over between calls,
 * so chunks join up. The third argument of `make` picks, when going down to fewer channels,
 * between averaging the channels (`true`) and keeping the first (`false`). Results are checked
 * against hand-computed frames, the RMS of a sine and a one-shot conversion.
 */
#include "platform/audio/BufferConverter.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "core/engine/AudioDSP.h"

namespace orvane {
namespace {

// Writes the same sample into every channel of a frame. The frame count is `rate * seconds`,
// truncated: 48000 Hz for 0.5 s gives 24000 frames, or 48000 floats in stereo. With the default
// amplitude of 0.5 the RMS is 0.5/√2 ≈ 0.354, the level later tests expect.
std::vector<float> sine(double rate, unsigned channels, double seconds, double hz = 440, float amplitude = 0.5f)
{
    const auto frames = static_cast<std::size_t>(rate * seconds);
    std::vector<float> out(frames * channels);
    for (std::size_t i = 0; i < frames; ++i)
        for (unsigned c = 0; c < channels; ++c)
            out[i * channels + c] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / rate));
    return out;
}

TEST(BufferConverter, RefusesFormatsItCannotConvert)
{
    struct Case {
        AudioFormat from, to;
    };
    // There are six cases: a zero, negative or NaN source rate; zero source channels; three target
    // channels from stereo; and a zero target rate. Every case must yield null.
    for (auto c : {Case{{0, 1}, {16000, 1}}, Case{{48000, 0}, {16000, 1}}, Case{{-1, 2}, {16000, 1}},
             Case{{NAN, 2}, {16000, 1}}, Case{{48000, 2}, {16000, 3}}, Case{{48000, 2}, {0, 1}}}) {
        SCOPED_TRACE(c.from.description() + " -> " + c.to.description());
        EXPECT_EQ(BufferConverter::make(c.from, c.to, true), nullptr);
    }
}

TEST(BufferConverter, SameRateMixesChannelsWithoutResampling)
{
    const std::vector<float> stereo{0.2f, 0.4f, -1.0f, 0.0f, 0.5f, 0.5f};
    // Averaging mixes the frames (0.2, 0.4), (-1, 0) and (0.5, 0.5) into 0.3, -0.5 and 0.5, with
    // the rate ratio at exactly 1.
    auto mixed = BufferConverter::make({16000, 2}, {16000, 1}, true);
    ASSERT_NE(mixed, nullptr);
    EXPECT_DOUBLE_EQ(mixed->ratio(), 1.0);
    auto out = mixed->convert(stereo, true);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, (std::vector<float>{0.3f, -0.5f, 0.5f}));

    // Without averaging, the first channel of each frame is kept: 0.2, -1.0 and 0.5.
    auto first = BufferConverter::make({16000, 2}, {16000, 1}, false);
    EXPECT_EQ(*first->convert(stereo, true), (std::vector<float>{0.2f, -1.0f, 0.5f}));

    auto same = BufferConverter::make({16000, 2}, {16000, 2}, true);
    EXPECT_EQ(*same->convert(stereo, false), stereo);
    // Empty input gives an empty optional, not an empty vector.
    EXPECT_FALSE(same->convert({}, true)) << "no frame in, no buffer out";
}

TEST(BufferConverter, NonFiniteSamplesBecomeSilence)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> stereo{0.2f, nan, inf, 0.4f, 0.5f, 0.5f};
    auto same = BufferConverter::make({16000, 2}, {16000, 2}, true);
    EXPECT_EQ(*same->convert(stereo, true), (std::vector<float>{0.2f, 0, 0, 0.4f, 0.5f, 0.5f}));
    auto mixed = BufferConverter::make({16000, 2}, {16000, 1}, true);
    // NaN and infinity become 0 before mixing, so (0.2, NaN) averages to 0.1 and (inf, 0.4) to
    // 0.2.
    EXPECT_EQ(*mixed->convert(stereo, true), (std::vector<float>{0.1f, 0.2f, 0.5f}));

    // Through the resampler: the take stays finite and keeps its level.
    auto input = sine(48000, 1, 1.0);
    // 50 samples from index 1000 alternate between NaN (odd indices) and -inf (even), so both
    // kinds go through the filter.
    for (std::size_t i = 1000; i < 1050; ++i)
        input[i] = i % 2 ? nan : -inf;
    auto resampled = BufferConverter::make({48000, 1}, {16000, 1}, true);
    const auto out = resampled->convert(input, false);
    ASSERT_TRUE(out);
    ASSERT_FALSE(out->empty());
    for (float s : *out)
        ASSERT_TRUE(std::isfinite(s));
    // Fifty zeroed samples out of 48000 barely move the sine's RMS of about 0.354.
    EXPECT_NEAR(AudioDSP::rms(*out), 0.5f / std::sqrt(2.0f), 0.02f);
}

TEST(BufferConverter, OneShotGivesTheWholePieceAtTheNewRateAndStartsFreshEachTime)
{
    auto converter = BufferConverter::make({48000, 2}, {16000, 1}, true);
    ASSERT_NE(converter, nullptr);
    // The ratio is the target rate over the source rate, here 1/3.
    EXPECT_DOUBLE_EQ(converter->ratio(), 16000.0 / 48000.0);
    const auto input = sine(48000, 2, 0.5);
    auto first = converter->convert(input, false);
    ASSERT_TRUE(first);
    // 0.5 s at 48 kHz is 24000 frames, and a third of that is 8000 mono samples, within one either
    // way.
    EXPECT_NEAR(static_cast<double>(first->size()), 8000, 1);
    EXPECT_NEAR(AudioDSP::rms(*first), 0.5 / std::sqrt(2.0), 0.01);
    auto second = converter->convert(input, false);
    ASSERT_TRUE(second);
    EXPECT_EQ(*first, *second) << "a one-shot conversion leaves no state behind";
}

TEST(BufferConverter, StreamingJoinsBuffersLikeOnePiece)
{
    const auto input = sine(44100, 1, 1.0, 300);
    auto whole = BufferConverter::make({44100, 1}, {16000, 1}, true)->convert(input, false);
    ASSERT_TRUE(whole);

    auto streaming = BufferConverter::make({44100, 1}, {16000, 1}, true);
    std::vector<float> joined;
    // 44100 samples in chunks of 441 make exactly 100 calls.
    const std::size_t chunk = 441; // 10 ms buffers, as a sound server hands them over
    for (std::size_t at = 0; at < input.size(); at += chunk) {
        auto n = std::min(chunk, input.size() - at);
        // A streaming call can return nothing while the filter still holds its input, so only
        // returned buffers are appended.
        if (auto out = streaming->convert(std::span(input).subspan(at, n), true))
            joined.insert(joined.end(), out->begin(), out->end());
    }
    // The resampler holds back only its filter delay; what came out matches
    // the one-shot result sample for sample.
    ASSERT_GT(joined.size(), 15500u);
    // 1 s at 16 kHz is about 16000 samples. The lower bound of 15500 allows up to 500 samples of
    // held-back delay, and the stream can never exceed the one-shot length.
    ASSERT_LE(joined.size(), whole->size());
    for (std::size_t i = 0; i < joined.size(); ++i)
        ASSERT_NEAR(joined[i], (*whole)[i], 1e-4) << "at " << i;
}

} // namespace
} // namespace orvane
