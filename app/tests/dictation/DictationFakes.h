/*
 * Test doubles that stand in for the dictation controller's recorder, audio effects, live chunked
 * transcription, host and overlay. Most doubles append a string per call to a `calls` vector, and
 * tests compare those vectors exactly. FakeRecorder keeps its take under a mutex because buffers
 * arrive as if from an audio thread. `deliver` is the only way samples enter it, and it updates
 * the peak and the trailing silence before calling the handlers the controller installed. FakeHost
 * creates FakeLiveSession objects that share a Record with its `lives` list, so a test can read
 * feeds and cancellation after the controller has dropped the session. FakeOverlay wraps a real
 * OverlayModel that reads time from the given clock.
 */
#pragma once

// Fakes of everything the dictation controller talks to, each recording what
// it was asked, and a fixture that wires them to a controller in virtual time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/dictation/DictationController.h"
#include "core/common/OrvaneError.h"
#include "core/common/Scheduler.h"
#include "core/services/EngineCatalog.h"

namespace orvane::test {

// The controller installs its handlers through the setters. `start` and `resume` throw the stored
// error when `failStart` or `failResume` is set, and only after the call has been logged, so a
// failed call still shows in `calls`.
class FakeRecorder final : public DictationRecorder {
public:
    void setOnLevel(LevelHandler h) override { onLevel = std::move(h); }
    void setOnSamples(SamplesHandler h) override { onSamples = std::move(h); }
    void setOnDeviceChange(DeviceChangeHandler h) override { onDeviceChange = std::move(h); }

    std::size_t sampleCount() const override
    {
        std::lock_guard lock(mutex);
        return take.size();
    }
    std::vector<float> currentSamples() const override
    {
        std::lock_guard lock(mutex);
        return take;
    }
    PeakAndSilence peakAndSilence() const override
    {
        std::lock_guard lock(mutex);
        // `trailingSilent` counts samples, so dividing by 16000 gives seconds at the rate `stop`
        // reports. For example, 25 silent buffers of 1600 samples make 40000 samples, which is 2.5
        // s.
        return {peak, trailingSilent / 16000.0};
    }
    // The third argument is ignored. A failing start throws before the lock is taken, which leaves
    // the previous take, peak and silence count as they were.
    void start(const std::optional<std::string>& uid, const std::filesystem::path& backup, double) override
    {
        calls.push_back("start");
        startedUID = uid;
        backupFile = backup;
        if (failStart)
            throw *failStart;
        std::lock_guard lock(mutex);
        take.clear();
        peak = 0;
        trailingSilent = 0;
        running = true;
    }
    // The take is returned but not cleared; only `start` clears it. `running` is written outside
    // the mutex, which guards only the take, the peak and the silence count.
    AudioClip stop() override
    {
        calls.push_back("stop");
        running = false;
        std::lock_guard lock(mutex);
        return {take, 16000};
    }
    // Leaves the take in place and returns nothing, unlike `stop`.
    void cancel() override
    {
        calls.push_back("cancel");
        running = false;
    }
    void pause() override
    {
        calls.push_back("pause");
        running = false;
        // A pause feeds one second of zeros without a level report. The sample handler still sees
        // them, and `trailingSilent` grows by 16000 because their RMS of 0 is under 0.01.
        deliver(std::vector<float>(16000, 0.0f), false);
    }
    void resume() override
    {
        calls.push_back("resume");
        if (failResume)
            throw *failResume;
        running = true;
        std::lock_guard lock(mutex);
        // Silence counted before or during the pause is dropped, so it cannot add to a hands-free
        // stop after the resume.
        trailingSilent = 0;
    }

    // One buffer from the audio thread: appended under the lock, then the
    // level and the samples are reported.
    void deliver(const std::vector<float>& samples, bool reportLevel = true)
    {
        float rms = 0;
        {
            std::lock_guard lock(mutex);
            take.insert(take.end(), samples.begin(), samples.end());
            double sum = 0;
            for (float s : samples) {
                peak = std::max(peak, std::fabs(s));
                sum += double(s) * s;
            }
            // The silence count grows only while a buffer's RMS stays under 0.01; any louder
            // buffer resets it to zero. A 1600-sample buffer at 0.03 has RMS 0.03 and resets it.
            // An empty buffer gives RMS 0 and adds nothing.
            rms = samples.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / double(samples.size())));
            trailingSilent = rms < 0.01f ? trailingSilent + samples.size() : 0;
        }
        // The handlers run after the lock is released, so a handler that calls `sampleCount` or
        // `currentSamples` does not block on the same non-recursive mutex.
        if (reportLevel && onLevel)
            onLevel(rms);
        if (onSamples)
            onSamples(samples);
    }
    // `seconds` of a constant amplitude, in 0.1 s buffers.
    void speak(double seconds, float amplitude = 0.2f)
    {
        // Rounds to whole 0.1 s buffers. For example, 0.5 s gives 5 buffers (8000 samples), and
        // 0.15 s gives lround(1.5) = 2 buffers.
        const int buffers = static_cast<int>(std::lround(seconds * 10));
        for (int i = 0; i < buffers; ++i)
            deliver(std::vector<float>(1600, amplitude));
    }

    LevelHandler onLevel;
    SamplesHandler onSamples;
    DeviceChangeHandler onDeviceChange;
    std::vector<std::string> calls;
    std::optional<std::string> startedUID;
    std::filesystem::path backupFile;
    std::optional<OrvaneError> failStart;
    std::optional<OrvaneError> failResume;
    bool running = false;

    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex;
    std::vector<float> take;
    float peak = 0;
    std::size_t trailingSilent = 0;
};

class FakeEffects final : public AudioEffects {
public:
    void boostInput(const std::optional<std::string>& uid, float target) override
    {
        // Logs the device, or "default" when there is none, and the target as a rounded
        // percentage. For example, uid "mic-1" with 0.85 logs "boost(mic-1, 85)".
        calls.push_back(
            "boost(" + uid.value_or("default") + ", " + std::to_string(int(std::lround(target * 100))) + ")");
    }
    void quietPlayback(PlaybackAction action) override
    {
        calls.push_back("quiet(" + std::to_string(static_cast<int>(action)) + ")");
    }
    void restoreAll() override { calls.push_back("restore"); }
    std::vector<std::string> calls;
};

class FakeLiveSession final : public LiveChunkedTranscription {
public:
    // Shared between the session and the host's `lives` list so that it outlives the session. Each
    // entry in `feeds` holds the samples of one `feed` call, which lets tests count calls as well
    // as samples.
    struct Record {
        std::mutex mutex;
        std::vector<std::vector<float>> feeds;
        bool cancelled = false;
        ProgressHandler progress;
        std::size_t total()
        {
            std::lock_guard lock(mutex);
            std::size_t n = 0;
            for (const auto& f : feeds)
                n += f.size();
            return n;
        }
    };
    explicit FakeLiveSession(std::shared_ptr<Record> record)
        : record_(std::move(record))
    {
    }
    std::string engineID() const override { return "fake"; }
    void feed(std::span<const float> samples) override
    {
        std::lock_guard lock(record_->mutex);
        record_->feeds.emplace_back(samples.begin(), samples.end());
    }
    // Always returns an empty transcript, whatever it was fed.
    Transcript finish(std::optional<std::span<const float>>, std::stop_token) override { return {}; }
    void cancel() override { record_->cancelled = true; }
    ProgressHandler onProgress() const override { return record_->progress; }
    void setOnProgress(ProgressHandler handler) override { record_->progress = std::move(handler); }
    std::string report() const override { return {}; }

private:
    std::shared_ptr<Record> record_;
};

class FakeHost final : public DictationHost {
public:
    // Returns a copy of `stored`, so a test that edits `stored` between calls affects the next
    // call.
    AppSettings settings() const override { return stored; }
    void resetGesture() override { calls.push_back("resetGesture"); }
    void setGestureRecordingWithoutPress() override { calls.push_back("gestureRecordingWithoutPress"); }
    void refreshPermissions() override { }
    MicrophonePermission microphonePermission() override { return mic; }
    void requestMicrophonePermission() override { calls.push_back("requestMicrophone"); }
    std::shared_ptr<StreamingTranscriptionEngine> streamingEngine(const AppSettings&) override { return streaming; }
    // The requested engine id is logged even when no session is offered. With `liveAvailable`
    // false this returns nullptr. Otherwise one Record is appended per created session, so
    // `lives[i]` is the i-th session made.
    std::unique_ptr<LiveChunkedTranscription> liveTranscription(const AppSettings& settings) override
    {
        liveAskedFor.push_back(settings.recognition.activeEngineID);
        if (!liveAvailable)
            return nullptr;
        lives.push_back(std::make_shared<FakeLiveSession::Record>());
        return std::make_unique<FakeLiveSession>(lives.back());
    }
    std::filesystem::path historyAudioDirectory() const override { return folder; }
    std::optional<std::string> effectiveInputUID() override { return inputUID; }
    void openWindow(const std::string& id) override { calls.push_back("open(" + id + ")"); }
    void activateApplication() override { calls.push_back("activate"); }
    void appBecameIdle() override { ++idleTold; }
    // The store is created lazily. If a test reaches here without naming a folder, the EXPECT
    // reports it, but the store is still built.
    HistoryStore& history() override
    {
        if (!store) {
            EXPECT_FALSE(historyFolder.empty()) << "a test that stores history names its folder";
            store = std::make_unique<HistoryStore>(historyFolder);
        }
        return *store;
    }
    const std::vector<HistoryRecord>& recentRecords() const override { return recent; }
    void setRecentRecords(std::vector<HistoryRecord> records) override
    {
        // `recentSet` counts how many times the controller replaced the list.
        recent = std::move(records);
        ++recentSet;
    }
    // Uses the real static engine catalogue, so engine names match the ones the application shows.
    const EngineInfo* engineInfo(const std::string& id) const override { return EngineCatalog::info(id); }
    void learn(const std::vector<LearnedWord>& words) override { learned.push_back(words); }

    AppSettings stored;
    MicrophonePermission mic = MicrophonePermission::granted;
    bool liveAvailable = false;
    std::shared_ptr<StreamingTranscriptionEngine> streaming;
    std::vector<std::shared_ptr<FakeLiveSession::Record>> lives;
    std::vector<std::string> liveAskedFor;
    std::filesystem::path folder;
    std::optional<std::string> inputUID = std::string("mic-1");
    std::vector<std::string> calls;
    int idleTold = 0;
    // Made at the first use, in `historyFolder`.
    std::filesystem::path historyFolder;
    std::unique_ptr<HistoryStore> store;
    std::vector<HistoryRecord> recent;
    int recentSet = 0;
    std::vector<std::vector<LearnedWord>> learned;
};

class FakeOverlay final : public OverlayPresenting {
public:
    // The model's clock lambda captures the clock by reference, so the clock must outlive this
    // overlay.
    explicit FakeOverlay(const Clock& clock)
        : model_([&clock] { return clock.now(); })
    {
    }
    OverlayModel& model() override { return model_; }
    void update(OverlayModel::Phase phase) override
    {
        model_.setPhase(phase);
        visible = true;
        calls.push_back("update(" + std::to_string(static_cast<int>(phase)) + ")");
    }
    void hide() override
    {
        model_.setPhase(OverlayModel::Phase::hidden);
        visible = false;
        calls.push_back("hide");
    }
    // Only logs the delay; the phase and `visible` stay unchanged. std::to_string prints six
    // decimals and the first three characters are kept, so 10 logs "hide(10.)", 1.5 logs
    // "hide(1.5)" and 5 logs "hide(5.0)".
    void hide(double after) override { calls.push_back("hide(" + std::to_string(after).substr(0, 3) + ")"); }
    // The anchor kind is ignored; only the context is kept for tests to read.
    void setAnchor(const std::optional<FocusContext>& context, OverlayAnchor) override
    {
        anchoredTo = context;
        calls.push_back("anchor");
    }
    // Shown by an update, until hidden (the model's phase alone shows nothing).
    bool shown() const { return visible; }
    bool visible = false;
    std::vector<std::string> calls;
    std::optional<FocusContext> anchoredTo;

private:
    OverlayModel model_;
};

} // namespace orvane::test
