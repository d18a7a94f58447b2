// The real detector: Silero VAD v5 through sherpa-onnx 1.13.4, on speech made
// by espeak-ng (resampled to 16 kHz mono by sox) with silence around it.

#include "engines/sherpa/SileroSpeechDetector.h"

#include "core/common/OrvaneError.h"
#include "core/engine/WAVEncoder.h"
#include "core/tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace orvane::sherpa {
namespace {

constexpr double rate = 16000;

std::vector<float> speak(const test::TempFolder& folder, const std::string& name, const std::string& text)
{
    const auto raw = folder / (name + ".raw.wav");
    const auto wav = folder / (name + ".wav");
    const std::string command = "espeak-ng -v en -s 150 -w '" + raw.string() + "' '" + text + "' && sox '"
        + raw.string() + "' -r 16000 -c 1 -b 16 '" + wav.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(wav, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto clip = WAVEncoder::decode(bytes);
    EXPECT_TRUE(clip.has_value());
    return clip ? clip->samples : std::vector<float>{};
}

// The first and last sample above -60 dBFS: the sentence's own bounds.
std::pair<double, double> audibleBounds(const std::vector<float>& samples)
{
    size_t first = 0, last = 0;
    bool any = false;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) > 0.001f) {
            if (!any) {
                first = i;
            }
            last = i;
            any = true;
        }
    }
    return {double(first) / rate, double(last + 1) / rate};
}

struct Recording {
    std::vector<float> samples;
    std::vector<std::pair<double, double>> sentences; // seconds
};

Recording recording(const test::TempFolder& folder)
{
    const auto first = speak(folder, "first", "Seven quick brown foxes jumped over the lazy dog near the river bank.");
    const auto second = speak(folder, "second", "Please send the final report to the office at eight.");
    Recording r;
    auto silence = [&](double seconds) { r.samples.insert(r.samples.end(), size_t(seconds * rate), 0.0f); };
    auto sentence = [&](const std::vector<float>& s) {
        const double at = double(r.samples.size()) / rate;
        const auto [from, to] = audibleBounds(s);
        r.sentences.push_back({at + from, at + to});
        r.samples.insert(r.samples.end(), s.begin(), s.end());
    };
    silence(1.5);
    sentence(first);
    silence(2.0);
    sentence(second);
    silence(1.0);
    return r;
}

TEST(SileroGate, FindsEachSentenceWithinATenthOfASecond)
{
    test::TempFolder folder;
    const auto r = recording(folder);
    ASSERT_EQ(r.sentences.size(), 2u);

    GateSettings settings;
    SileroSpeechDetector detector(sileroModelPath(), settings);
    const auto segments = detector.segment(r.samples);
    ASSERT_EQ(segments.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // The detector's own stretch is the segment without the padding.
        const double start = segments[i].start + settings.paddingSeconds;
        const double end = segments[i].end - settings.paddingSeconds;
        // Starts come within 0.1 s; an end comes up to ~0.12 s after the last
        // audible sample (the detector needs a few windows of silence to close).
        EXPECT_NEAR(start, r.sentences[i].first, 0.1) << "sentence " << i;
        EXPECT_NEAR(end, r.sentences[i].second, 0.125) << "sentence " << i;
    }

    // Through the gate: the padded stretches as sample ranges inside the clip.
    ManualClock clock;
    SpeechGate gate([&] { return std::make_unique<SileroSpeechDetector>(sileroModelPath(), settings); }, clock);
    const auto ranges = gate.speechRanges(r.samples);
    ASSERT_TRUE(ranges.has_value());
    ASSERT_EQ(ranges->size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ((*ranges)[i], SpeechGate::range(segments[i], std::int64_t(r.samples.size())));
        EXPECT_LT((*ranges)[i].start, std::int64_t(r.sentences[i].first * rate));
        EXPECT_GT((*ranges)[i].end, std::int64_t(r.sentences[i].second * rate));
    }
}

// Heard in pieces as it grows, a recording gives the stretches that one pass
// over everything heard gives: at every check those that ended a second
// before its end, at the end all of them. The recording has pauses, a short
// pause and speech too long for one stretch.
TEST(SileroGate, ATrackerFindsWhatOnePassOverEverythingHeardFinds)
{
    test::TempFolder folder;
    const auto first = speak(folder, "first", "Seven quick brown foxes jumped over the lazy dog near the river bank.");
    const auto second = speak(folder, "second", "Please send the final report to the office at eight.");
    std::vector<float> samples;
    auto silence = [&](double seconds) { samples.insert(samples.end(), size_t(seconds * rate), 0.0f); };
    auto say = [&](const std::vector<float>& s) { samples.insert(samples.end(), s.begin(), s.end()); };
    silence(1.0);
    say(first);
    silence(2.0);
    say(second);
    silence(0.4);
    for (const auto* sentence : {&first, &second, &first})
        say(*sentence);
    silence(1.0);

    ManualClock clock;
    SpeechGate gate([] { return std::make_unique<SileroSpeechDetector>(sileroModelPath(), GateSettings{}); }, clock);
    const auto settled = [](std::vector<ChunkPacker::Range> ranges, std::int64_t n) {
        std::erase_if(ranges, [&](const ChunkPacker::Range& r) { return r.end > n - SpeechTracker::settledSamples; });
        return ranges;
    };
    const auto tracker = gate.track();
    const size_t block = 800; // not a whole number of the detector's windows
    size_t checks = 0, settledSeen = 0;
    for (size_t at = 0; at < samples.size(); at += block) {
        const auto heard = tracker->hear(std::span(samples).subspan(at, std::min(block, samples.size() - at)));
        ASSERT_TRUE(heard.has_value());
        const size_t n = std::min(at + block, samples.size());
        if (n % 48000 != 0)
            continue;
        const auto whole = gate.speechRanges(std::span(samples).first(n));
        ASSERT_TRUE(whole.has_value());
        EXPECT_EQ(settled(*heard, std::int64_t(n)), settled(*whole, std::int64_t(n))) << "after " << n << " samples";
        ++checks;
        settledSeen += settled(*whole, std::int64_t(n)).size();
    }
    const auto all = gate.speechRanges(samples);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(tracker->end(), all);
    EXPECT_GE(all->size(), 3u);
    EXPECT_GE(checks, 6u);
    EXPECT_GE(settledSeen, 6u);
}

TEST(SileroGate, SilenceHasNoSpeech)
{
    SileroSpeechDetector detector(sileroModelPath(), GateSettings{});
    EXPECT_TRUE(detector.segment(std::vector<float>(16000 * 3, 0.0f)).empty());
    EXPECT_TRUE(detector.segment({}).empty());
}

TEST(SileroGate, MissingOrDamagedModelIsAnErrorNotACrash)
{
    test::TempFolder folder;
    EXPECT_THROW(SileroSpeechDetector(folder / "absent.onnx", GateSettings{}), OrvaneError);
    std::ofstream(folder / "empty.onnx");
    std::ofstream(folder / "random.onnx") << std::string(4096, '\x5a');
    for (const auto* name : {"empty.onnx", "random.onnx"}) {
        try {
            SileroSpeechDetector(folder / name, GateSettings{});
            ADD_FAILURE() << name << " was accepted";
        } catch (const OrvaneError& e) {
            EXPECT_EQ(e.kind(), OrvaneError::Case::engineUnavailable) << name;
        }
    }
}

TEST(SileroGate, GateAnswersNoneAndPausesWhenTheModelIsMissing)
{
    ManualClock clock;
    SpeechGate gate(
        [] { return std::make_unique<SileroSpeechDetector>("/nonexistent/silero.onnx", GateSettings{}); }, clock);
    EXPECT_FALSE(gate.speechRanges(std::vector<float>(16000)).has_value());
}

} // namespace
} // namespace orvane::sherpa
