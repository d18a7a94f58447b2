#pragma once

// The microphone recorder as the dictation controller sees it: one take at a
// time, 16 kHz mono float samples, a level for the overlay, and a clip at the
// end.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/engine/AudioClip.h"

namespace orvane {

class AudioCapturing {
public:
    using LevelHandler = std::function<void(float)>;
    using SamplesHandler = std::function<void(const std::vector<float>&)>;
    using DeviceChangeHandler = std::function<void(bool)>;

    struct PeakAndSilence {
        float peak = 0;
        // Seconds of silent chunks at the end of the take.
        double trailingSilence = 0;
        friend bool operator==(const PeakAndSilence&, const PeakAndSilence&) = default;
    };

    virtual ~AudioCapturing() = default;

    // Set once by the owner before the first take. Levels and samples arrive
    // on the audio thread, device-change reports on the recorder's queue.
    virtual void setOnLevel(LevelHandler handler) = 0;
    virtual void setOnSamples(SamplesHandler handler) = 0;
    // true when the recording was restarted after a device change, false when not.
    virtual void setOnDeviceChange(DeviceChangeHandler handler) = 0;

    // How many samples the current take holds, without copying them.
    virtual std::size_t sampleCount() const = 0;
    // A copy of every sample of the current take.
    virtual std::vector<float> currentSamples() const = 0;
    virtual PeakAndSilence peakAndSilence() const = 0;

    // deviceUID: none records from the system default input. backupFile: the
    // take's rolling backup WAV, none for no backup. pressedAt: uptime in
    // seconds at which the dictation started. Throws OrvaneError.
    virtual void start(const std::optional<std::string>& deviceUID,
        const std::optional<std::filesystem::path>& backupFile, double pressedAt)
        = 0;
    virtual AudioClip stop() = 0;
    virtual void cancel() = 0;
    virtual void pause() = 0;
    // Throws OrvaneError when the microphone does not start again; the take stays paused.
    virtual void resume() = 0;
};

} // namespace orvane
