#pragma once

// The platform audio engine as the microphone recorder sees it: one engine
// per run of the microphone, recording interleaved 32-bit float frames in the
// input device's own format and handing them to a tap, one buffer at a time.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace orvane {

struct AudioFormat {
    double sampleRate = 0;
    unsigned channels = 0;

    // "48000 Hz, 2 ch, float32": how logs and error texts show a format.
    std::string description() const;

    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

struct CaptureBuffer {
    // Interleaved frames: frames × channels samples.
    std::span<const float> samples;
    std::size_t frames = 0;
    // Uptime (steady clock, seconds) at which the first frame was recorded,
    // when the engine knows it.
    std::optional<double> hostTime;
};

class CaptureEngine {
public:
    // Runs on the engine's own audio thread, once per recorded buffer.
    using Tap = std::function<void(const CaptureBuffer&)>;
    // Runs on the engine's own thread when the device or its format changed
    // under a running engine; the engine has stopped by then.
    using ConfigurationChange = std::function<void()>;

    virtual ~CaptureEngine() = default;

    // Records from the input device with this UID instead of following the
    // system default input. Returns 0 on success, else the platform's status.
    virtual int setDevice(const std::string& uid) = 0;
    // The format the engine records in; a zero rate or channel count when the
    // device cannot be reached.
    virtual AudioFormat inputFormat() = 0;
    // Starts recording into `tap`. Throws OrvaneError when the engine does not
    // start; nothing is recorded then.
    virtual void start(std::size_t bufferFrames, Tap tap, ConfigurationChange onChange) = 0;
    // Stops recording. Once it returns, neither callback runs again.
    virtual void stop() = 0;
    // False before start, after stop and after a configuration change.
    virtual bool isRunning() const = 0;
};

class AudioCapture {
public:
    virtual ~AudioCapture() = default;
    virtual std::unique_ptr<CaptureEngine> makeEngine() = 0;
};

inline std::string AudioFormat::description() const
{
    auto rate = std::to_string(static_cast<std::int64_t>(sampleRate));
    return rate + " Hz, " + std::to_string(channels) + " ch, float32";
}

} // namespace orvane
