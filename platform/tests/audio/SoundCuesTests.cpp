// The tones the application makes for the sounds of a dictation.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "platform/audio/SoundCues.h"

namespace orvane {
namespace {

constexpr double rate = SoundCues::sampleRate;

// The peak is taken in `int`, so the absolute value of -32768 fits.
int peakOf(const std::vector<std::int16_t>& samples)
{
    int peak = 0;
    for (auto s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

// The strongest frequency (20 Hz steps, 60 Hz to 8 kHz) of 20 ms of samples from `atSeconds`.
double dominantFrequency(const std::vector<std::int16_t>& samples, double atSeconds)
{
    // This works as a one-bin DFT per candidate. The window is correlated with a cosine and a sine
    // at each frequency from 60 Hz to 8 kHz, and the frequency with the largest squared magnitude
    // wins.
    const auto first = static_cast<std::size_t>(atSeconds * rate);
    const auto count = static_cast<std::size_t>(0.02 * rate);
    double best = 0, bestPower = -1;
    for (double hz = 60; hz <= 8000; hz += 20) {
        double re = 0, im = 0;
        // The window is cut short at the end of the samples instead of reading past them.
        for (std::size_t i = first; i < first + count && i < samples.size(); ++i) {
            const double angle = 6.283185307179586 * hz * static_cast<double>(i) / rate;
            re += samples[i] * std::cos(angle);
            im += samples[i] * std::sin(angle);
        }
        // The strict comparison keeps the lowest frequency on a tie. Because `bestPower` starts at
        // -1, silence returns 60.
        if (re * re + im * im > bestPower) {
            bestPower = re * re + im * im;
            best = hz;
        }
    }
    return best;
}

struct Cue {
    const char* name;
    double seconds;
    // Where the sound is strongest in pitch, and the range its pitch falls in there.
    double at;
    double lowHz, highHz;
};

// Short enough to end before the output is quieted 300 ms after "Tink".
const Cue cues[] = {
    {"Tink", 0.15, 0.005, 2100, 2300},
    {"Pop", 0.08, 0.005, 400, 950},
    {"Bottle", 0.28, 0.02, 740, 820},
    {"Basso", 0.35, 0.05, 130, 160},
};

TEST(SoundCuesTest, EachCueHasItsLengthAndPitchAndStartsAndEndsSilent)
{
    for (const auto& cue : cues) {
        SCOPED_TRACE(cue.name);
        const auto samples = SoundCues::render(cue.name, 1.0f);
        // The length is `seconds * rate` rounded: 0.15 s for Tink, 0.35 s for Basso.
        EXPECT_EQ(samples.size(), static_cast<std::size_t>(std::lround(cue.seconds * rate)));
        ASSERT_FALSE(samples.empty());
        // 200 out of 32767 is about 0.6 % of full scale. Anything louder at an edge would be heard
        // as a click.
        EXPECT_LT(std::abs(samples.front()), 200) << "a click at the start";
        EXPECT_LT(std::abs(samples.back()), 200) << "a click at the end";
        const double hz = dominantFrequency(samples, cue.at);
        EXPECT_GE(hz, cue.lowHz);
        EXPECT_LE(hz, cue.highHz);
    }
    // The cancel sound is two notes, the second one lower.
    const auto bottle = SoundCues::render("Bottle", 1.0f);
    // The second note of Bottle, at 0.18 s, must lie in 500–560 Hz, below the first note's 740–820
    // Hz.
    const double second = dominantFrequency(bottle, 0.18);
    EXPECT_GE(second, 500);
    EXPECT_LE(second, 560);
}

TEST(SoundCuesTest, NoTwoCuesSoundAlike)
{
    std::vector<std::pair<std::string, double>> pitches;
    for (const auto& cue : cues)
        pitches.emplace_back(cue.name, dominantFrequency(SoundCues::render(cue.name, 1.0f), cue.at));
    for (std::size_t a = 0; a < pitches.size(); ++a)
        for (std::size_t b = a + 1; b < pitches.size(); ++b) {
            SCOPED_TRACE(pitches[a].first + " / " + pitches[b].first);
            const auto [low, high] = std::minmax(pitches[a].second, pitches[b].second);
            // Every pair must be more than 20 % apart in pitch. Pop's range of 400–950 Hz overlaps
            // Bottle's 740–820 Hz, so this checks the actual pitches apart.
            EXPECT_GT(high / low, 1.2);
        }
}

TEST(SoundCuesTest, PeaksScaleWithTheVolume)
{
    // `full` is the peak at volume 1. The other peaks scale it: 0.35 gives `lround(0.35 * full)`.
    // A volume above 1 is treated as 1, and a negative or NaN volume gives silence.
    const int full = static_cast<int>(std::lround(SoundCues::peakLevel * 32767));
    const struct {
        float volume;
        int peak;
    } levels[] = {
        {1.0f, full},
        {0.35f, static_cast<int>(std::lround(0.35 * full))},
        {0.1f, static_cast<int>(std::lround(0.1 * full))},
        {0.0f, 0},
        {1.5f, full}, // beyond full volume: full volume
        {-0.5f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& cue : cues) {
        const auto loud = SoundCues::render(cue.name, 1.0f);
        for (const auto& level : levels) {
            SCOPED_TRACE(std::string(cue.name) + " at " + std::to_string(level.volume));
            const auto samples = SoundCues::render(cue.name, level.volume);
            // Volume never changes the length.
            ASSERT_EQ(samples.size(), loud.size());
            EXPECT_NEAR(peakOf(samples), level.peak, 1);
            // Every sample is scaled, not only the loudest.
            const double scale = std::isnan(level.volume) ? 0.0 : std::clamp(level.volume, 0.0f, 1.0f);
            for (std::size_t i = 0; i < samples.size(); ++i)
                ASSERT_NEAR(samples[i], loud[i] * scale, 1.0) << "sample " << i;
        }
    }
}

TEST(SoundCuesTest, ANameWithoutACueGivesNothing)
{
    // Names must match exactly. An empty name, an unknown name, a lowercase name or one with a
    // trailing space each give an empty buffer.
    for (const char* name : {"", "Glass", "tink", "Tink "})
        EXPECT_TRUE(SoundCues::render(name, 1.0f).empty()) << '"' << name << '"';
}

} // namespace
} // namespace orvane
