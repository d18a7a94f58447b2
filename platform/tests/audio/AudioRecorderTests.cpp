// The recorder's takes: samples, conversion, metering, the microphone
// choice, pause, and restarts after a device change. Its backup file is in
// AudioRecorderBackupTests.cpp.

#include "core/common/OrvaneErrorLog.h"
#include "platform/audio/AudioRecorder.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/common/OrvaneError.h"
#include "platform/tests/audio/AudioRecorderFixture.h"

namespace orvane::test {
namespace {

namespace fs = std::filesystem;

TEST_F(AudioRecorderTest, StopReturnsEverySampleOfTheTakeAndAgainOnASecondStop)
{
    // Two seconds at 16 kHz make 32000 samples. Each 4000-sample buffer gives one onSamples chunk,
    // so there are 8 chunks.
    recorder.start(std::nullopt, std::nullopt, 10);
    auto first = feedSecond(0.1f);
    auto second = feedSecond(-0.2f);
    EXPECT_EQ(recorder.currentSamples().size(), 32000u);
    auto clip = recorder.stop();
    first.insert(first.end(), second.begin(), second.end());
    EXPECT_EQ(clip.samples, first);
    EXPECT_EQ(clip.sampleRate, 16000);
    EXPECT_FALSE(capture.isRunning());
    // A second stop returns the same clip again rather than an empty one.
    EXPECT_EQ(recorder.stop().samples, first) << "the take stays until the next start";
    EXPECT_EQ(chunks.size(), 8u);

    recorder.start(std::nullopt, std::nullopt, 20);
    // A new start clears the samples and resets peak and trailing silence to zero.
    EXPECT_TRUE(recorder.currentSamples().empty());
    EXPECT_EQ(recorder.peakAndSilence(), (AudioCapturing::PeakAndSilence{0, 0}));
    recorder.cancel();
}

TEST_F(AudioRecorderTest, ConvertsTheDeviceFormatTo16kHzMono)
{
    capture.setFormat({48000, 2});
    recorder.start(std::nullopt, std::nullopt, 0);
    // Each buffer holds 4096 stereo frames at 48 kHz. Twelve of them give 49152 frames, which is
    // 16384 samples at 16 kHz. The tolerance of 400 covers the roughly 352 samples of the 22 ms
    // the filter holds back.
    std::vector<float> buffer(4096 * 2, 0.3f);
    for (int i = 0; i < 12; ++i) // a little over a second
        capture.deliver(buffer);
    auto clip = recorder.stop();
    // Less only by what the resampler's filter still holds (about 22 ms).
    EXPECT_NEAR(static_cast<double>(clip.samples.size()), 12 * 4096 / 3.0, 400);
    // A constant 0.3 on both channels must come out near 0.3 once filtering has settled.
    EXPECT_NEAR(clip.samples[clip.samples.size() / 2], 0.3f, 0.01f);
}

TEST_F(AudioRecorderTest, MetersLevelPeakAndTrailingSilence)
{
    struct Step {
        float value;
        float level;
        double trailingAfter; // seconds
        float peakAfter;
    };
    recorder.start(std::nullopt, std::nullopt, 0);
    // Each buffer is 4000 samples, which is 0.25 s. The level is 1 + dBFS/50, so 0.01 gives -40 dB
    // and level 0.2. Buffers with RMS below 0.01 add 0.25 s of trailing silence, and any louder
    // buffer resets it to 0. The value 0.001 is -60 dB, below -50, so its level is 0. Peak is the
    // largest absolute value seen and is not limited, so it stays 1.5 after the quieter 0.2.
    const Step steps[] = {
        {0.0f, 0.0f, 0.25, 0.0f},                                // silence counts
        {0.0f, 0.0f, 0.5, 0.0f},                                 // and adds up
        {0.01f, 0.2f, 0.0, 0.01f},                               // RMS exactly 0.01 is not silence: level 0.2
        {0.005f, 1 + 20 * std::log10(0.005f) / 50, 0.25, 0.01f}, // quiet, yet above -50 dBFS
        {0.001f, 0.0f, 0.5, 0.01f},
        {-0.5f, 1 + 20 * std::log10(0.5f) / 50, 0.0, 0.5f},
        {1.5f, 1.0f, 0.0, 1.5f}, // level limited to 1
        {0.2f, 1 + 20 * std::log10(0.2f) / 50, 0.0, 1.5f},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.value);
        std::vector<float> buffer(4000, step.value);
        ASSERT_TRUE(capture.deliver(buffer));
        std::lock_guard lock(mutex);
        EXPECT_NEAR(levels.back(), step.level, 1e-5);
        auto measures = recorder.peakAndSilence();
        EXPECT_DOUBLE_EQ(measures.trailingSilence, step.trailingAfter);
        EXPECT_FLOAT_EQ(measures.peak, step.peakAfter);
    }
    recorder.cancel();
}

TEST_F(AudioRecorderTest, LogsTheFirstAudioLatencyOncePerTake)
{
    recorder.start(std::nullopt, std::nullopt, 100.0);
    // The take started at host time 100.0, so the first buffer at 100.1234 is logged as 123 ms.
    // The second buffer logs nothing.
    capture.deliver(std::vector<float>(1600, 0.1f), 100.1234);
    capture.deliver(std::vector<float>(1600, 0.1f), 100.5);
    recorder.stop();
    recorder.start(std::nullopt, std::nullopt, 200.0);
    // This take's first buffer has no host time. The later buffer at 200.3 is not logged either,
    // so only a take's first buffer can report latency.
    capture.deliver(std::vector<float>(1600, 0.1f)); // no host time: nothing logged, but handled
    capture.deliver(std::vector<float>(1600, 0.1f), 200.3);
    recorder.stop();
    std::vector<std::string> latency;
    for (auto& t : log.texts())
        if (t.starts_with("Звук пишется"))
            latency.push_back(t);
    EXPECT_EQ(latency, std::vector<std::string>{"Звук пишется с 123 мс после нажатия"});
}

TEST_F(AudioRecorderTest, ChoosesTheMicrophoneOnlyWhenItIsConnectedAndNotTheDefault)
{
    struct Case {
        std::optional<std::string> uid;
        std::vector<std::string> selected;
    };
    // A device is selected only when it is connected and is not the default input. A missing
    // microphone falls back to the default input without any log line.
    const Case cases[] = {
        {std::nullopt, {}},
        {"gone-mic", {}},    // not connected: the default input, silently
        {"builtin-mic", {}}, // already the default: the engine follows it
        {"usb-mic", {"usb-mic"}},
    };
    int before = 0;
    // `before` holds how many selections earlier cases made, so each case checks only the
    // selections it added.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uid.value_or("none"));
        recorder.start(c.uid, std::nullopt, 0);
        auto all = capture.selectedDevices();
        EXPECT_EQ(std::vector<std::string>(all.begin() + before, all.end()), c.selected);
        before = static_cast<int>(all.size());
        recorder.stop();
    }
    EXPECT_TRUE(log.lines().empty());

    // With no readable default, even the built-in microphone is selected explicitly.
    devices.setDefaultInput(std::nullopt); // the default cannot be read: choose explicitly
    recorder.start("builtin-mic", std::nullopt, 0);
    EXPECT_EQ(capture.selectedDevices().back(), "builtin-mic");
    recorder.stop();
}

TEST_F(AudioRecorderTest, AMicrophoneThatCannotBeChosenIsAWarningAndRecordingGoesOn)
{
    // A selection that fails with status -3 logs a warning naming the device and the status.
    // Capture still starts and the 100 samples are kept.
    capture.setDeviceStatus(-3);
    recorder.start("usb-mic", std::nullopt, 0);
    EXPECT_TRUE(log.contains("Не удалось выбрать микрофон USB микрофон: -3"));
    EXPECT_TRUE(capture.deliver(std::vector<float>(100, 0.1f)));
    EXPECT_EQ(recorder.stop().samples.size(), 100u);
}

TEST_F(AudioRecorderTest, AnUnusableInputFormatFailsTheStartAndLeavesTheRecorderIdle)
{
    // A zero sample rate or zero channel count makes start throw engineUnavailable. It leaves no
    // timer and no running engine, and pause then does nothing.
    for (AudioFormat format : {AudioFormat{0, 1}, AudioFormat{16000, 0}}) {
        SCOPED_TRACE(format.description());
        capture.setFormat(format);
        try {
            recorder.start(std::nullopt, backup, 0);
            FAIL() << "start did not throw";
        } catch (const OrvaneError& error) {
            EXPECT_EQ(error.kind(), OrvaneError::Case::engineUnavailable);
            EXPECT_EQ(error.message(), "Микрофон недоступен (формат " + format.description() + ").");
        }
        EXPECT_EQ(scheduler.pendingCount(), 0u) << "no backup timer";
        EXPECT_FALSE(capture.isRunning());
        recorder.pause(); // not recording: nothing happens
        EXPECT_TRUE(chunks.empty());
    }
    // Thirty seconds of virtual time pass without creating the backup, because the failed start
    // armed no timer.
    advance(30);
    EXPECT_FALSE(fs::exists(backup));
}

TEST_F(AudioRecorderTest, AnEngineThatDoesNotStartFailsTheStart)
{
    capture.failStart(OrvaneError::engineUnavailable("no server"));
    EXPECT_THROW(recorder.start(std::nullopt, backup, 0), OrvaneError);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    // After the start failure is cleared, the next start works, so the failed start left no
    // half-started state.
    capture.failStart(std::nullopt);
    recorder.start(std::nullopt, backup, 0);
    EXPECT_TRUE(capture.isRunning());
    recorder.cancel();
}

TEST_F(AudioRecorderTest, PauseAddsOneSecondOfSilenceOnceAndResumeGoesOn)
{
    recorder.pause(); // not recording: nothing at all
    EXPECT_TRUE(chunks.empty());

    recorder.start(std::nullopt, std::nullopt, 0);
    feedSecond(0.4f);
    // These 8000 zero samples are half a second of trailing silence before the pause.
    capture.deliver(std::vector<float>(8000, 0.0f)); // half a second of trailing silence
    recorder.pause();
    recorder.pause();
    EXPECT_FALSE(capture.isRunning());
    EXPECT_FALSE(capture.deliver(std::vector<float>(100, 0.5f)));
    // The second pause adds nothing. The total is one second fed, half a second of silence and one
    // second of pause silence. deliver returns false while the engine is stopped.
    EXPECT_EQ(recorder.currentSamples().size(), 16000u + 8000 + 16000);
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(chunks.back(), std::vector<float>(16000, 0.0f));
    }
    auto measures = recorder.peakAndSilence();
    EXPECT_FLOAT_EQ(measures.peak, 0.4f);
    // The pause's zeros do not count toward peak or trailing silence, so the 0.5 s measured before
    // the pause remains.
    EXPECT_DOUBLE_EQ(measures.trailingSilence, 0.5) << "the pause's silence is not trailing silence";

    recorder.resume();
    EXPECT_TRUE(capture.isRunning());
    EXPECT_DOUBLE_EQ(recorder.peakAndSilence().trailingSilence, 0);
    const int started = capture.enginesStarted();
    // resume on a take that is not paused starts no engine, so the count of started engines is
    // unchanged.
    recorder.resume(); // not paused: nothing
    EXPECT_EQ(capture.enginesStarted(), started);
    feedSecond(0.1f);
    EXPECT_EQ(recorder.stop().samples.size(), 16000u + 8000 + 16000 + 16000);
}

TEST_F(AudioRecorderTest, AResumeThatFailsKeepsTheTakePaused)
{
    recorder.start(std::nullopt, std::nullopt, 0);
    recorder.pause();
    capture.failStart(OrvaneError::engineUnavailable("busy"));
    // A failed resume throws and keeps the take paused, so a later resume can still start the
    // engine.
    EXPECT_THROW(recorder.resume(), OrvaneError);
    capture.failStart(std::nullopt);
    recorder.resume();
    EXPECT_TRUE(capture.isRunning());
    recorder.stop();
}

TEST_F(AudioRecorderTest, RestartsAtMostThreeTimesATake)
{
    recorder.start(std::nullopt, std::nullopt, 0);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(capture.changeDevice());
        recorder.waitUntilIdle();
    }
    EXPECT_FALSE(capture.changeDevice()) << "after the fourth change no engine runs";
    // The first three changes restart the engine and report true. The fourth reports false and
    // leaves no engine, so four engines have started: the first one plus three restarts. The final
    // log line is an error.
    EXPECT_EQ(deviceChanges, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(capture.enginesStarted(), 4);
    const auto lines = log.lines();
    std::vector<std::string> restarts;
    for (auto& l : lines)
        if (l.text.starts_with("Аудиоустройство"))
            restarts.push_back(l.text);
    EXPECT_EQ(restarts,
        (std::vector<std::string>{"Аудиоустройство изменилось во время записи — перезапуск (1)",
            "Аудиоустройство изменилось во время записи — перезапуск (2)",
            "Аудиоустройство изменилось во время записи — перезапуск (3)",
            "Аудиоустройство меняется слишком часто — перезапуски остановлены"}));
    EXPECT_EQ(lines.back().level, CoreLog::Level::error);
    recorder.stop();
}

TEST_F(AudioRecorderTest, SamplesAndBackupGoOnAcrossARestart)
{
    recorder.start("usb-mic", backup, 0);
    auto before = feedSecond(0.1f);
    // The unplugged microphone is not selected again. The restart uses the default input, so the
    // list still holds only the first selection.
    devices.unplug("usb-mic");
    capture.changeDevice();
    recorder.waitUntilIdle();
    EXPECT_EQ(deviceChanges, std::vector<bool>{true});
    EXPECT_EQ(capture.selectedDevices(), std::vector<std::string>{"usb-mic"}) << "gone: the default input now";
    auto after = feedSecond(0.2f);
    advance(5);
    before.insert(before.end(), after.begin(), after.end());
    // The 5 s tick after the restart writes both seconds, one from each engine.
    EXPECT_EQ(backupSamples(backup), quantised(before));
    EXPECT_EQ(recorder.stop().samples, before);
}

TEST_F(AudioRecorderTest, ARestartThatFailsIsReportedAndLeavesTheTakeWithoutEngine)
{
    recorder.start(std::nullopt, std::nullopt, 0);
    feedSecond();
    capture.failStart(OrvaneError::engineUnavailable("gone"));
    capture.changeDevice();
    recorder.waitUntilIdle();
    // A failed restart reports false and logs the error through logDescription. The second already
    // recorded stays in the take.
    EXPECT_EQ(deviceChanges, std::vector<bool>{false});
    EXPECT_TRUE(log.contains("Не удалось перезапустить запись: " + logDescription(OrvaneError::engineUnavailable("gone"))));
    EXPECT_EQ(recorder.stop().samples.size(), 16000u);
}

TEST_F(AudioRecorderTest, ARestartFailureIsLoggedWithoutTheTextOfAServerOrStorageError)
{
    for (const OrvaneError& error :
        {OrvaneError::server("pulse", 500, "тело ответа сервера"), OrvaneError::storage("личный путь /home/a")}) {
        SCOPED_TRACE(error.logText());
        log.clear();
        deviceChanges.clear();
        // The failure set in the previous pass is cleared first, so this start succeeds.
        capture.failStart(std::nullopt);
        recorder.start(std::nullopt, std::nullopt, 0);
        feedSecond();
        capture.failStart(error);
        capture.changeDevice();
        recorder.waitUntilIdle();
        EXPECT_EQ(deviceChanges, std::vector<bool>{false});
        EXPECT_TRUE(log.contains("Не удалось перезапустить запись: " + logDescription(error)));
        for (const auto& line : log.lines()) {
            // No log line may contain the server response body or the storage path.
            EXPECT_EQ(line.text.find("тело ответа"), std::string::npos) << line.text;
            EXPECT_EQ(line.text.find("личный путь"), std::string::npos) << line.text;
        }
        recorder.stop();
    }
}

TEST_F(AudioRecorderTest, ADeviceChangeWhilePausedWaitsForResume)
{
    recorder.start("usb-mic", std::nullopt, 0);
    recorder.pause();
    // While paused there is no engine, so changeDevice reports nothing. The resume then selects
    // devices afresh and uses the default input.
    EXPECT_FALSE(capture.changeDevice()) << "a paused take has no engine to report a change";
    devices.unplug("usb-mic");
    recorder.resume();
    EXPECT_EQ(capture.selectedDevices(), std::vector<std::string>{"usb-mic"}) << "resumed on the default input";
    devices.plug("usb-mic");
    // Once the microphone is plugged back in, a change restarts the engine and selects it again.
    capture.changeDevice();
    recorder.waitUntilIdle();
    EXPECT_EQ(capture.selectedDevices(), (std::vector<std::string>{"usb-mic", "usb-mic"}));
    recorder.stop();
}

TEST_F(AudioRecorderTest, BuffersFromTheAudioThreadWhilePausingAndStopping)
{
    // The tap runs on its own thread while the owner pauses, resumes and
    // stops; every buffer the engine handed over is in the take exactly once.
    recorder.start(std::nullopt, backup, 0);
    // A second thread keeps delivering 160-sample buffers and counts only those that deliver
    // accepted.
    std::atomic<bool> done{false};
    std::atomic<std::size_t> delivered{0};
    std::thread audio([&] {
        std::vector<float> buffer(160, 0.2f);
        while (!done)
            if (capture.deliver(buffer))
                delivered += buffer.size();
    });
    // Each pause adds 16000 zero samples, so 50 rounds add 800000. The clip must equal exactly
    // those zeros plus every accepted sample.
    for (int i = 0; i < 50; ++i) {
        recorder.pause();
        recorder.resume();
        scheduler.advance(1);
    }
    done = true;
    audio.join();
    auto clip = recorder.stop();
    EXPECT_EQ(clip.samples.size(), delivered + 50 * 16000);
}

} // namespace
} // namespace orvane::test
