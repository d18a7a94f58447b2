/*
 * Tests RecorderAdapter as a DictationRecorder over a real AudioRecorder. The recorder reads a
 * fake capture and fake devices, with a ManualScheduler and a temporary folder for backup files.
 * deliver pushes one buffer of a constant value through the capture, as a microphone would.
 * Handlers may run off the test thread, so the fixture's mutex guards what they collect.
 * waitUntilIdle is called before checking files or device-change results.
 */
#include "app/wiring/RecorderAdapter.h"

#include <filesystem>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "core/tests/support/TempFolder.h"
#include "platform/audio/AudioRecorder.h"
#include "platform/fake/FakeAudioCapture.h"
#include "platform/fake/FakeAudioDevices.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

class RecorderAdapterTest : public ::testing::Test {
protected:
    RecorderAdapterTest()
    {
        devices.addInput({1, "builtin-mic", "Встроенный микрофон", false, true});
        devices.setDefaultInput(1);
    }

    void deliver(std::size_t count, float value)
    {
        // A constant buffer makes the peaks predictable: 0.25 followed by 0.0 gives a peak of
        // 0.25.
        std::vector<float> buffer(count, value);
        ASSERT_TRUE(capture.deliver(buffer));
    }

    test::TempFolder folder;
    fake::FakeAudioCapture capture;
    fake::FakeAudioDevices devices;
    ManualScheduler scheduler;
    AudioRecorder recorder{capture, devices, scheduler};
    std::unique_ptr<DictationRecorder> adapter = std::make_unique<RecorderAdapter>(recorder);
    std::mutex mutex;
};

TEST_F(RecorderAdapterTest, ATakeGoesThroughWithItsCountsLevelsAndBackup)
{
    std::vector<float> levels;
    std::size_t samplesSeen = 0;
    adapter->setOnLevel([&](float level) {
        std::lock_guard lock(mutex);
        levels.push_back(level);
    });
    adapter->setOnSamples([&](const std::vector<float>& chunk) {
        std::lock_guard lock(mutex);
        samplesSeen += chunk.size();
    });

    const fs::path backup = folder / "take.wav";
    // Default microphone, with a backup file asked for.
    adapter->start(std::nullopt, backup, 1);
    EXPECT_EQ(adapter->sampleCount(), 0u);
    deliver(4000, 0.25f);
    deliver(4000, 0.0f);
    EXPECT_EQ(adapter->sampleCount(), 8000u);
    EXPECT_EQ(adapter->currentSamples().size(), 8000u);
    EXPECT_EQ(adapter->peakAndSilence(), (DictationRecorder::PeakAndSilence{0.25f, 0.25}));

    adapter->pause();
    // 8000 samples plus one second at 16000 Hz gives 24000, counted as soon as the pause begins.
    EXPECT_EQ(adapter->sampleCount(), 24000u) << "a pause adds one second of silence";
    adapter->resume();
    deliver(1600, 0.5f);

    const AudioClip clip = adapter->stop();
    // 24000 plus the 1600 delivered after resuming gives 25600.
    EXPECT_EQ(clip.samples.size(), 25600u);
    EXPECT_EQ(clip.sampleRate, 16000);
    recorder.waitUntilIdle();
    EXPECT_TRUE(fs::exists(backup)) << "the backup is written at stop";
    std::lock_guard lock(mutex);
    // Three buffers were delivered, and three levels were reported.
    EXPECT_EQ(levels.size(), 3u);
    EXPECT_EQ(samplesSeen, 25600u) << "the pause's silence reaches the handler too";
}

TEST_F(RecorderAdapterTest, AnEmptyBackupPathRecordsWithoutAFileAndCancelDeletesOne)
{
    // An empty path means no backup file is written, so the folder stays empty.
    adapter->start(std::nullopt, {}, 1);
    deliver(1600, 0.1f);
    adapter->stop();
    recorder.waitUntilIdle();
    EXPECT_TRUE(fs::is_empty(folder.path())) << "no backup file was asked for";

    const fs::path backup = folder / "cancelled.wav";
    adapter->start(std::nullopt, backup, 2);
    deliver(1600, 0.1f);
    adapter->stop();
    recorder.waitUntilIdle();
    ASSERT_TRUE(fs::exists(backup));
    // A new take on the same path, cancelled at once, deletes the file that the earlier take
    // wrote.
    adapter->start(std::nullopt, backup, 3);
    adapter->cancel();
    EXPECT_FALSE(fs::exists(backup));
    EXPECT_EQ(adapter->sampleCount(), 0u) << "a new take starts empty";
}

TEST_F(RecorderAdapterTest, HandlersCanBeReplacedOrClearedWhileRecording)
{
    int first = 0;
    int second = 0;
    std::vector<bool> changes;
    adapter->setOnSamples([&](const std::vector<float>&) { ++first; });
    adapter->setOnDeviceChange([&](bool restarted) { changes.push_back(restarted); });
    adapter->start(std::nullopt, {}, 1);
    deliver(160, 0.1f);
    adapter->setOnSamples([&](const std::vector<float>&) { ++second; });
    deliver(160, 0.1f);
    // Clearing the handler with nullptr stops delivery without error, so the third buffer reaches
    // no handler.
    adapter->setOnSamples(nullptr);
    deliver(160, 0.1f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    // A device change during recording is reported once, with true. The count keeps growing across
    // it: four buffers of 160 give 640.
    ASSERT_TRUE(capture.changeDevice());
    recorder.waitUntilIdle();
    EXPECT_EQ(changes, std::vector<bool>{true}) << "the recorder moved on and goes on recording";
    deliver(160, 0.1f);
    EXPECT_EQ(adapter->sampleCount(), 640u) << "the take goes on across the restart";
    adapter->stop();
}

TEST_F(RecorderAdapterTest, NothingReachesTheHandlersOnceTheAdapterIsGone)
{
    int calls = 0;
    adapter->setOnSamples([&](const std::vector<float>&) { ++calls; });
    adapter->setOnLevel([&](float) { ++calls; });
    // The recorder is started directly, so capture goes on after the adapter is destroyed.
    // Handlers registered through the adapter must not fire after that.
    recorder.start(std::nullopt, std::nullopt, 1);
    adapter.reset();
    deliver(160, 0.1f);
    recorder.stop();
    EXPECT_EQ(calls, 0);
}

TEST_F(RecorderAdapterTest, AMicrophoneThatCannotStartThrows)
{
    // A failure to start surfaces as an OrvaneError thrown from start.
    capture.failStart(OrvaneError::engineUnavailable("Звуковой сервер недоступен"));
    EXPECT_THROW(adapter->start(std::nullopt, {}, 1), OrvaneError);
}

} // namespace
} // namespace orvane
