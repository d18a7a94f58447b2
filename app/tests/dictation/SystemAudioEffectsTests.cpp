/*
 * Tests SystemAudioEffects against FakeParts, a fake with one output volume and one input volume
 * that it changes the way the audio layer would. Each call is logged under a mutex. Most tests use
 * an InlineAudioQueue, so media calls finish before the effects return. The last test uses the
 * effects' own media queue and holds a pause on a condition variable to show that resuming waits
 * for a slow pause. The checks cover which part each playback action reaches, the order in which
 * restoreAll undoes them, that a volume the user changed is kept, and that a second restore does
 * no more.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "app/dictation/SystemAudioEffects.h"

namespace orvane {
namespace {

// One output and one input whose volumes the parts change like the audio
// layer would; every call is listed.
class FakeParts final : public AudioEffectParts {
public:
    void boost(const std::optional<std::string>&, float target) override
    {
        log("boost");
        // Only raises the input, and only once: 0.4 with a target of 1.0 saves 0.4 and sets 1.0,
        // while a level within 0.01 of the target is left alone.
        if (!savedInput && input < target - 0.01f) {
            savedInput = input;
            input = target;
        }
    }
    void restoreBoost() override
    {
        log("restoreBoost");
        // exchange clears the saved value, so a second restore changes nothing.
        if (savedInput)
            input = *std::exchange(savedInput, std::nullopt);
    }
    void duck(float factor) override
    {
        log("duck");
        // Ducks once and only when the output is above 0.05; in these tests 0.8 becomes 0.2.
        if (!savedOutput && output > 0.05f) {
            savedOutput = output;
            output *= factor;
        }
    }
    void restoreDuck() override
    {
        log("restoreDuck");
        if (savedOutput)
            output = *std::exchange(savedOutput, std::nullopt);
    }
    void mute() override
    {
        log("mute");
        if (!muted) {
            muted = true;
            // Notes that this fake did the muting, so restoreMute unmutes only a mute it caused.
            mutedByUs = true;
        }
    }
    void restoreMute() override
    {
        log("restoreMute");
        if (mutedByUs)
            muted = mutedByUs = false;
    }
    void pauseMedia() override
    {
        std::unique_lock lock(mutex);
        calls.push_back("pauseMedia");
        // Blocks while holdPause is set; the wait releases the mutex, and "paused" is logged only
        // after the release.
        released.wait(lock, [this] { return !holdPause; });
        calls.push_back("paused");
    }
    void resumeMedia() override { log("resumeMedia"); }
    std::optional<float> outputVolume() override { return output; }
    void setOutputVolume(float v) override
    {
        log("setOutputVolume");
        output = v;
    }
    std::optional<float> inputVolume(const std::optional<std::string>&) override { return input; }
    void setInputVolume(const std::optional<std::string>&, float v) override
    {
        log("setInputVolume");
        input = v;
    }

    void log(std::string call)
    {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
    // Returns a copy under the lock, because pauseMedia may still be logging from the media queue.
    std::vector<std::string> list()
    {
        std::lock_guard lock(mutex);
        return calls;
    }

    float output = 0.8f;
    float input = 0.4f;
    bool muted = false;
    bool mutedByUs = false;
    std::optional<float> savedOutput;
    std::optional<float> savedInput;
    std::mutex mutex;
    std::condition_variable released;
    bool holdPause = false;
    std::vector<std::string> calls;
};

class SystemAudioEffectsTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeParts> parts = std::make_shared<FakeParts>();
    SystemAudioEffects effects{parts, std::make_shared<InlineAudioQueue>()};
};

TEST_F(SystemAudioEffectsTest, EachActionAndTheRestoreOrder)
{
    // keep reaches no part at all.
    effects.quietPlayback(PlaybackAction::keep);
    EXPECT_TRUE(parts->list().empty());
    effects.boostInput(std::string("mic"), 1.0f);
    effects.quietPlayback(PlaybackAction::lower);
    EXPECT_FLOAT_EQ(parts->output, 0.2f);
    EXPECT_FLOAT_EQ(parts->input, 1.0f);
    parts->calls.clear();
    effects.restoreAll();
    // Restore undoes ducking, then the mute, then the boost, and resumes media last.
    EXPECT_EQ(parts->list(), (std::vector<std::string>{"restoreDuck", "restoreMute", "restoreBoost", "resumeMedia"}));
    EXPECT_FLOAT_EQ(parts->output, 0.8f);
    EXPECT_FLOAT_EQ(parts->input, 0.4f);
}

TEST_F(SystemAudioEffectsTest, MuteAndPauseGoToTheirParts)
{
    effects.quietPlayback(PlaybackAction::mute);
    effects.quietPlayback(PlaybackAction::pause);
    EXPECT_EQ(parts->list(), (std::vector<std::string>{"mute", "pauseMedia", "paused"}));
    EXPECT_TRUE(parts->muted);
    effects.restoreAll();
    EXPECT_FALSE(parts->muted);
}

TEST_F(SystemAudioEffectsTest, AVolumeTheUserSetDuringTheRecordingIsKept)
{
    effects.boostInput(std::nullopt, 1.0f);
    effects.quietPlayback(PlaybackAction::lower);
    parts->output = 0.5f; // the user turned the sound up while dictating
    parts->input = 0.7f;  // and the microphone down
    // The volumes the user changed during recording must survive the restore, and the fake's saved
    // values must still be cleared.
    effects.restoreAll();
    EXPECT_FLOAT_EQ(parts->output, 0.5f);
    EXPECT_FLOAT_EQ(parts->input, 0.7f);
    EXPECT_FALSE(parts->savedOutput) << "the crash record is gone all the same";
    EXPECT_FALSE(parts->savedInput);
}

TEST_F(SystemAudioEffectsTest, RestoreTwiceChangesNothingMore)
{
    effects.quietPlayback(PlaybackAction::lower);
    effects.restoreAll();
    parts->calls.clear();
    parts->output = 0.6f;
    effects.restoreAll();
    // The second restore no longer reaches the duck or the boost, so the output of 0.6 set in
    // between stays.
    EXPECT_EQ(parts->list(), (std::vector<std::string>{"restoreMute", "resumeMedia"}));
    EXPECT_FLOAT_EQ(parts->output, 0.6f);
}

TEST(SystemAudioEffectsMedia, ResumeWaitsForASlowPause)
{
    auto parts = std::make_shared<FakeParts>();
    // The pause blocks on the media queue until the test releases it.
    parts->holdPause = true;
    {
        SystemAudioEffects effects(parts); // its own serial media queue
        effects.quietPlayback(PlaybackAction::pause);
        effects.restoreAll(); // returns at once while the pause still waits
        {
            // The flag is set under the mutex that pauseMedia's wait uses, so the notify cannot be
            // missed.
            std::lock_guard lock(parts->mutex);
            parts->holdPause = false;
        }
        parts->released.notify_all();
    } // the queue drains before it ends
    const auto calls = parts->list();
    ASSERT_GE(calls.size(), 3u);
    const auto pauseAt = std::find(calls.begin(), calls.end(), "paused");
    const auto resumeAt = std::find(calls.begin(), calls.end(), "resumeMedia");
    ASSERT_NE(pauseAt, calls.end());
    ASSERT_NE(resumeAt, calls.end());
    // "paused" before "resumeMedia" shows that the resume was queued behind the slow pause.
    EXPECT_LT(pauseAt, resumeAt);
}

} // namespace
} // namespace orvane
