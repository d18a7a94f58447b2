#pragma once

// The microphone recorder as the dictation controller uses it: one take at a
// time of 16 kHz mono float samples, levels and samples reported from the
// audio thread, device changes reported from the recorder's own thread.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/engine/AudioClip.h"

namespace orvane {

class DictationRecorder {
public:
    using LevelHandler = std::function<void(float)>;
    using SamplesHandler = std::function<void(const std::vector<float>&)>;
    using DeviceChangeHandler = std::function<void(bool)>;

    struct PeakAndSilence {
        float peak = 0;
        // Seconds of silent buffers at the end of the take.
        double trailingSilence = 0;
        friend bool operator==(const PeakAndSilence&, const PeakAndSilence&) = default;
    };

    // The samples' rate: mono floats, 16 kHz.
    static constexpr double sampleRate = 16000.0;

    virtual ~DictationRecorder() = default;

    virtual void setOnLevel(LevelHandler handler) = 0;
    virtual void setOnSamples(SamplesHandler handler) = 0;
    // true: the recorder moved to another device and goes on; false: the input is gone.
    virtual void setOnDeviceChange(DeviceChangeHandler handler) = 0;

    // Read under the recorder's lock.
    virtual std::size_t sampleCount() const = 0;
    virtual std::vector<float> currentSamples() const = 0;
    virtual PeakAndSilence peakAndSilence() const = 0;

    // Throws when the microphone cannot start.
    virtual void start(
        const std::optional<std::string>& deviceUID, const std::filesystem::path& backupFile, double pressedAt)
        = 0;
    virtual AudioClip stop() = 0;
    // Stops and deletes the backup file.
    virtual void cancel() = 0;
    // Stops the microphone and adds one second of silence to the take.
    virtual void pause() = 0;
    // Throws when the microphone does not start again.
    virtual void resume() = 0;
};

} // namespace orvane
