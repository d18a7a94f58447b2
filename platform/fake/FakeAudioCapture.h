#pragma once

// An audio engine for tests: the test hands it buffers (on its own thread,
// as if they came from the microphone), changes the device under it, chooses
// the format it reports and makes its start fail. Safe from any thread.

#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/common/OrvaneError.h"
#include "platform/AudioCapture.h"

namespace orvane::fake {

class FakeAudioCapture final : public AudioCapture {
public:
    FakeAudioCapture();
    ~FakeAudioCapture() override;

    std::unique_ptr<CaptureEngine> makeEngine() override;

    // What the next engines report and do.
    void setFormat(AudioFormat format);
    void setDeviceStatus(int status);
    void failStart(std::optional<OrvaneError> error);

    // Hands interleaved frames to the running engine's tap. False when no
    // engine is running.
    bool deliver(std::span<const float> samples, std::optional<double> hostTime = std::nullopt);
    // The device changed: the running engine stops and reports it. False when
    // no engine is running.
    bool changeDevice();

    bool isRunning() const;
    int enginesMade() const;
    int enginesStarted() const;
    // The UIDs the engines were told to record from, in order.
    std::vector<std::string> selectedDevices() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace orvane::fake
