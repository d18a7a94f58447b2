#pragma once

// Audio devices for tests: microphones and outputs with volumes and mute
// flags that tests set up, unplug and plug again, read back, and make fail.
// Safe from any thread.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/AudioDevices.h"

namespace orvane::fake {

class FakeAudioDevices final : public AudioDevices {
public:
    // A microphone; no volume means it has no volume control.
    void addInput(AudioInputDevice device, std::optional<float> volume = 0.5f);
    void addOutput(AudioOutputDevice device, std::optional<float> volume = 0.5f, std::optional<bool> muted = false);
    void setDefaultInput(std::optional<std::uint32_t> id);
    void setDefaultOutput(std::optional<std::uint32_t> id);
    // An unplugged device is not listed and refuses every read and write
    // until it is plugged in again.
    void unplug(const std::string& uid);
    void plug(const std::string& uid);
    void failWrites(bool fail);

    // Read-back by UID, connected or not.
    std::optional<float> inputVolumeOf(const std::string& uid) const;
    std::optional<float> outputVolumeOf(const std::string& uid) const;
    std::optional<bool> mutedOf(const std::string& uid) const;
    // Successful writes of any kind so far.
    int writes() const;
    // Calls every change handler, as the server would after a change.
    void notifyChange();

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
    struct Input {
        AudioInputDevice device;
        std::optional<float> volume;
        bool connected = true;
    };
    struct Output {
        AudioOutputDevice device;
        std::optional<float> volume;
        std::optional<bool> muted;
        bool connected = true;
    };
    Input* input(std::uint32_t id);
    Output* output(std::uint32_t id);

    mutable std::mutex mutex_;
    std::vector<Input> inputs_;
    std::vector<Output> outputs_;
    std::optional<std::uint32_t> defaultInput_;
    std::optional<std::uint32_t> defaultOutput_;
    bool failWrites_ = false;
    int writes_ = 0;
    std::vector<std::function<void()>> handlers_;
};

} // namespace orvane::fake
