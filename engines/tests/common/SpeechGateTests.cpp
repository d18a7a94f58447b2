/*
 * Tests SpeechGate, which turns a detector's segments in seconds into sample ranges at 16000 per
 * second. After a failed creation or segmentation it answers no ranges for sixty seconds, then
 * tries again. The fixture's factory counts creations, can throw, and links each detector to one
 * shared queue of scripted answers. A ManualClock steps the pause by hand, and warnings arrive
 * through the CoreLog sink. Trackers from track() are checked as they hear a growing recording.
 */
#include "engines/common/SpeechGate.h"

#include "core/common/Clock.h"
#include "core/common/CoreLog.h"
#include "core/common/OrvaneError.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

namespace orvane {
namespace {

// A detector whose answers the test queues; an empty queue answers no speech.
struct ScriptedDetector final : SpeechDetector {
    // Pointers into the fixture, so every detector the factory makes fills the same queue and
    // counters; the fixture outlives each gate made in a test body.
    std::deque<std::function<std::vector<Segment>()>>* answers;
    int* calls;
    std::vector<std::size_t>* sizes;

    std::vector<Segment> segment(std::span<const float> samples) override
    {
        ++*calls;
        sizes->push_back(samples.size());
        if (answers->empty()) {
            return {};
        }
        auto next = answers->front();
        answers->pop_front();
        return next();
    }
};

class SpeechGateTest : public ::testing::Test {
protected:
    SpeechGateTest()
    {
        // Only warnings are kept, so a test can count how often a failure was reported.
        CoreLog::setSink([this](CoreLog::Level level, std::string_view line) {
            if (level == CoreLog::Level::warn) {
                warnings.emplace_back(line);
            }
        });
    }
    ~SpeechGateTest() override { CoreLog::setSink({}); }

    SpeechGate makeGate()
    {
        return SpeechGate(
            [this]() -> std::unique_ptr<SpeechDetector> {
                ++creations;
                if (failCreation) {
                    throw OrvaneError::engineUnavailable("no model");
                }
                auto detector = std::make_unique<ScriptedDetector>();
                detector->answers = &answers;
                detector->calls = &segmentations;
                detector->sizes = &segmented;
                return detector;
            },
            clock);
    }

    // The scripted detector reads only the size of these samples, never their values; 32000 is the
    // limit that ranges are clamped to.
    std::vector<float> samples = std::vector<float>(16000 * 2); // 2 s
    std::deque<std::function<std::vector<SpeechDetector::Segment>()>> answers;
    std::vector<std::string> warnings;
    ManualClock clock;
    int creations = 0;
    int segmentations = 0;
    std::vector<std::size_t> segmented; // the samples of each segmentation
    bool failCreation = false;
};

TEST_F(SpeechGateTest, RangesInDetectorOrderAndNoSpeechIsAnEmptyList)
{
    auto gate = makeGate();
    answers.push_back([] { return std::vector<SpeechDetector::Segment>{{0.5, 1.0}, {0.1, 0.2}}; });
    // 0.5 s times 16000 gives 8000 and 1.0 s gives 16000; the second segment, earlier in time,
    // stays second, so ranges are not sorted.
    EXPECT_EQ(gate.speechRanges(samples), (std::vector<ChunkPacker::Range>{{8000, 16000}, {1600, 3200}}));
    // The queue is now empty, so the detector answers no speech: an engaged but empty list, unlike
    // the empty optional returned on failure.
    const auto none = gate.speechRanges(samples);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(creations, 1) << "the detector is created once and reused";
}

TEST(SpeechGateRange, SegmentsAreTruncatedAndClampedToTheSamples)
{
    struct Case {
        SpeechDetector::Segment segment;
        ChunkPacker::Range expected;
    };
    const std::int64_t n = 32000;
    // 0.99999 s is 15999.84 samples and 1.00009 s is 16001.44; cutting the fraction gives 15999
    // and 16001, where rounding would give 16000 for both.
    const std::vector<Case> cases = {
        {{0.5, 1.0}, {8000, 16000}},
        {{-0.5, 0.5}, {0, 8000}},             // starts before 0
        {{1.5, 9.0}, {24000, 32000}},         // ends after the last sample
        {{5.0, 6.0}, {32000, 32000}},         // wholly beyond the end
        {{0.99999, 1.00009}, {15999, 16001}}, // truncated toward zero
        {{1.0, 0.5}, {16000, 16000}},         // an end before the start is raised to it
        {{-3.0, -1.0}, {0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpeechGate::range(c.segment, n), c.expected) << c.segment.start << " … " << c.segment.end;
    }
}

TEST_F(SpeechGateTest, FailedCreationPausesForSixtySecondsWithOneWarning)
{
    auto gate = makeGate();
    failCreation = true;
    EXPECT_FALSE(gate.speechRanges(samples).has_value());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
        "Детектор речи недоступен: OrvaneError.engineUnavailable(no model) — нарезаю по тишине, повторю попытку "
        "позже");

    // 59 s after the failure the pause still holds: the factory is not called and nothing more is
    // logged.
    clock.advance(59);
    EXPECT_FALSE(gate.speechRanges(samples).has_value());
    EXPECT_EQ(creations, 1) << "no attempt during the pause";
    EXPECT_EQ(warnings.size(), 1u) << "no log line during the pause";

    failCreation = false;
    // At 60 s the retry is allowed, so the pause ends at, not after, its retry time.
    clock.advance(1); // exactly at the retry time
    EXPECT_TRUE(gate.speechRanges(samples).has_value());
    EXPECT_EQ(creations, 2);
}

TEST_F(SpeechGateTest, FailedSegmentationPausesAndThenReusesTheKeptDetector)
{
    auto gate = makeGate();
    // Creation succeeds and the first segmentation throws, so the gate keeps the detector but
    // pauses.
    answers.push_back([]() -> std::vector<SpeechDetector::Segment> { throw std::runtime_error("onnx said no"); });
    EXPECT_FALSE(gate.speechRanges(samples).has_value());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("onnx said no"), std::string::npos);

    clock.advance(30);
    EXPECT_FALSE(gate.speechRanges(samples).has_value());
    EXPECT_EQ(segmentations, 1);

    clock.advance(30);
    answers.push_back([] { return std::vector<SpeechDetector::Segment>{{0, 1}}; });
    EXPECT_EQ(gate.speechRanges(samples), (std::vector<ChunkPacker::Range>{{0, 16000}}));
    EXPECT_EQ(creations, 1) << "the detector kept after a failed segmentation is used again";
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(SpeechGateTest, ASuccessClearsThePause)
{
    auto gate = makeGate();
    failCreation = true;
    gate.speechRanges(samples);
    failCreation = false;
    clock.advance(60);
    ASSERT_TRUE(gate.speechRanges(samples).has_value());
    // A later failure starts a fresh pause from its own time.
    answers.push_back([]() -> std::vector<SpeechDetector::Segment> { throw std::runtime_error("x"); });
    clock.advance(1);
    EXPECT_FALSE(gate.speechRanges(samples).has_value());
    // The new failure came at 61 s, so 120.5 s is still within its pause; a pause counted from the
    // first failure at 0 s would have ended at 60 s.
    clock.advance(59.5);
    EXPECT_FALSE(gate.speechRanges(samples).has_value());
    // One successful and one failed segmentation; the paused call at 120.5 s made none.
    EXPECT_EQ(segmentations, 2);
}

// A recording that grows is heard on a detector of its own, made at its first
// samples; the ranges are clamped to what was heard so far. A detector that
// cannot listen to a recording piece by piece segments all of it every time.
TEST_F(SpeechGateTest, ATrackerListensOnADetectorOfItsOwn)
{
    auto gate = makeGate();
    ASSERT_TRUE(gate.speechRanges(samples).has_value());
    auto tracker = gate.track();
    EXPECT_EQ(creations, 1) << "made at the first samples";

    const std::vector<float> second(16000);
    answers.push_back([] { return std::vector<SpeechDetector::Segment>{{0.5, 1.5}}; });
    // The segment 0.5–1.5 s would end at 24000, but only 16000 samples have been heard, so it is
    // clamped there.
    EXPECT_EQ(tracker->hear(second), (std::vector<ChunkPacker::Range>{{8000, 16000}}));
    EXPECT_EQ(creations, 2);
    answers.push_back([] { return std::vector<SpeechDetector::Segment>{{0.5, 1.2}, {1.5, 9.0}}; });
    // 32000 samples are heard now; 1.5–9.0 s becomes 24000–144000 and is clamped to 32000.
    EXPECT_EQ(tracker->hear(second), (std::vector<ChunkPacker::Range>{{8000, 19200}, {24000, 32000}}));
    answers.push_back([] { return std::vector<SpeechDetector::Segment>{{0.5, 1.2}, {1.5, 1.9}}; });
    EXPECT_EQ(tracker->end(), (std::vector<ChunkPacker::Range>{{8000, 19200}, {24000, 30400}}));
    // The first 32000 is the gate's own call; the tracker then segments 16000, then the whole
    // 32000 on the second hear and again at end().
    EXPECT_EQ(segmented, (std::vector<std::size_t>{32000, 16000, 32000, 32000}));

    EXPECT_FALSE(tracker->hear(second).has_value()) << "an ended tracker hears nothing more";
    EXPECT_EQ(segmentations, 4);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(SpeechGateTest, ATrackerWhoseDetectorCannotBeMadeOrFailsAnswersNoneAndPausesTheGate)
{
    auto gate = makeGate();
    failCreation = true;
    auto first = gate.track();
    EXPECT_FALSE(first->hear(samples).has_value());
    EXPECT_EQ(warnings.size(), 1u);
    failCreation = false;
    EXPECT_FALSE(first->hear(samples).has_value()) << "none from then on";
    // A new tracker made during the pause answers none without calling the factory.
    EXPECT_FALSE(gate.track()->hear(samples).has_value()) << "the gate pauses";
    EXPECT_FALSE(gate.speechRanges(samples).has_value());
    EXPECT_EQ(creations, 1);

    clock.advance(60);
    auto second = gate.track();
    answers.push_back([]() -> std::vector<SpeechDetector::Segment> { throw std::runtime_error("onnx said no"); });
    // Creation now succeeds and the segmentation throws, logging the second warning.
    EXPECT_FALSE(second->hear(samples).has_value());
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[1].find("onnx said no"), std::string::npos);
    EXPECT_FALSE(second->end().has_value());
    EXPECT_FALSE(gate.speechRanges(samples).has_value()) << "the gate pauses";
    EXPECT_EQ(segmentations, 1);
}

} // namespace
} // namespace orvane
