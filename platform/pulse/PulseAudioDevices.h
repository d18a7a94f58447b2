#pragma once

// The audio devices of the sound server: its sources (monitors of outputs
// left out) are the microphones, its sinks the outputs; a device's UID is its
// server name, its id the server's index. Every request waits at most the
// connection's time-out.

#include <memory>

#include "platform/AudioDevices.h"
#include "platform/pulse/PulseConnection.h"

namespace orvane::pulse {

class PulseAudioDevices final : public AudioDevices {
public:
    explicit PulseAudioDevices(std::shared_ptr<PulseConnection> connection);

    std::vector<AudioInputDevice> inputDevices() override;
    std::optional<std::uint32_t> defaultInput() override;
    std::optional<AudioOutputDevice> defaultOutput() override;
    std::optional<std::uint32_t> outputDeviceID(const std::string& uid) override;
    bool hasInputVolume(std::uint32_t id) override;
    std::optional<float> inputVolume(std::uint32_t id) override;
    bool setInputVolume(std::uint32_t id, float value) override;
    std::optional<float> outputVolume(std::uint32_t id) override;
    bool setOutputVolume(std::uint32_t id, float value) override;
    std::optional<bool> outputMuted(std::uint32_t id) override;
    bool setOutputMuted(std::uint32_t id, bool muted) override;
    void observeChanges(std::function<void()> handler) override;

private:
    std::shared_ptr<PulseConnection> connection_;
};

} // namespace orvane::pulse
