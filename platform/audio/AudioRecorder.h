#pragma once

// Records the microphone one take at a time: every buffer of the platform
// engine becomes 16 kHz mono float samples that are kept, metered (level,
// peak, trailing silence) and handed on; a rolling backup WAV of the take is
// written every 5 s and once more when the take stops; a device change
// restarts the engine (at most three times a take); a pause adds one second
// of silence.
//
// Public operations run one at a time on the queue "orvane.recorder"; the
// backup writes run on "orvane.recorder.flush". Levels and samples are
// reported on the engine's audio thread, device-change results on the
// recorder's queue.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/common/Scheduler.h"
#include "core/common/SerialQueue.h"
#include "platform/AudioCapture.h"
#include "platform/AudioCapturing.h"

namespace orvane {

class AudioDevices;

class AudioRecorder final : public AudioCapturing {
public:
    static constexpr double sampleRate = 16000;
    // 32-bit float, 16000 Hz, mono: what every take is converted to.
    static constexpr AudioFormat targetFormat() { return {sampleRate, 1}; }
    // Seconds between backup writes.
    static constexpr double backupInterval = 5;

    // `timers` runs the backup timer; the engine comes from `capture`, the
    // chosen microphone is looked up in `devices`. All three outlive the recorder.
    AudioRecorder(AudioCapture& capture, AudioDevices& devices, Scheduler& timers);
    ~AudioRecorder() override;

    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    void setOnLevel(LevelHandler handler) override;
    void setOnSamples(SamplesHandler handler) override;
    void setOnDeviceChange(DeviceChangeHandler handler) override;

    std::size_t sampleCount() const override;
    std::vector<float> currentSamples() const override;
    PeakAndSilence peakAndSilence() const override;

    void start(const std::optional<std::string>& deviceUID, const std::optional<std::filesystem::path>& backupFile,
        double pressedAt) override;
    AudioClip stop() override;
    void cancel() override;
    void pause() override;
    void resume() override;

    // Waits until the device-change restarts and backup writes asked for so
    // far are done.
    void waitUntilIdle();

    struct Take;
    struct BackupTimer;

private:
    void startEngine();
    void stopEngine();
    void deviceChanged();
    void endTake();
    void startBackupFlush();
    void stopBackupFlush();

    AudioCapture& capture_;
    AudioDevices& devices_;
    Scheduler& timers_;
    // Shared with the tap thread and the backup writes.
    std::shared_ptr<Take> take_;
    std::shared_ptr<SerialQueue> flushQueue_;

    // Owned by `queue_`.
    std::unique_ptr<CaptureEngine> engine_;
    std::optional<std::string> deviceUID_;
    int restartsThisSession_ = 0;
    bool paused_ = false;
    std::shared_ptr<BackupTimer> timer_;

    // Last, so that it is gone (its tasks run) before the state above.
    SerialQueue queue_{"orvane.recorder"};
};

} // namespace orvane
