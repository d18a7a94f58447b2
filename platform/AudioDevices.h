#pragma once

// The system's audio devices: the input devices (microphones), the default
// input and output, input and output volumes, the output's mute flag, and
// device-change reports. Every failure reads as an absent value, an empty
// list or a failed write; nothing throws.
//
// A device's UID is the name the sound server knows it by and stays the same
// while the device comes and goes; its id is valid while it is connected.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

struct AudioInputDevice {
    std::uint32_t id = 0;
    // The server's name of the device; the decimal id when it has none.
    std::string uid;
    // The name shown to the user; "Устройство " and the decimal id when it has none.
    std::string name;
    bool isBluetooth = false;
    bool isBuiltIn = false;

    friend bool operator==(const AudioInputDevice&, const AudioInputDevice&) = default;
};

struct AudioOutputDevice {
    std::uint32_t id = 0;
    std::string uid;

    friend bool operator==(const AudioOutputDevice&, const AudioOutputDevice&) = default;
};

class AudioDevices {
public:
    virtual ~AudioDevices() = default;

    // The connected microphones in the server's order (monitors of outputs
    // are not microphones and are left out).
    virtual std::vector<AudioInputDevice> inputDevices() = 0;
    // Id of the system default input.
    virtual std::optional<std::uint32_t> defaultInput() = 0;
    virtual std::optional<AudioOutputDevice> defaultOutput() = 0;
    // Id of the connected output device with this UID.
    virtual std::optional<std::uint32_t> outputDeviceID(const std::string& uid) = 0;

    // Whether the input device has a volume the application may set.
    virtual bool hasInputVolume(std::uint32_t id) = 0;
    // Volumes are 0…1 for 0…100 % (the server may report more than 100 %).
    virtual std::optional<float> inputVolume(std::uint32_t id) = 0;
    // Writes `value` limited to 0…1; true when the write succeeded.
    virtual bool setInputVolume(std::uint32_t id, float value) = 0;
    virtual std::optional<float> outputVolume(std::uint32_t id) = 0;
    virtual bool setOutputVolume(std::uint32_t id, float value) = 0;
    virtual std::optional<bool> outputMuted(std::uint32_t id) = 0;
    virtual bool setOutputMuted(std::uint32_t id, bool muted) = 0;

    // Calls `handler` after every change of the device list or of the default
    // input, on the back-end's own thread; the caller hops to its thread.
    // Handlers are never removed.
    virtual void observeChanges(std::function<void()> handler) = 0;

    // The first input device with exactly this UID.
    std::optional<AudioInputDevice> device(const std::string& uid);
    // The selected device when given and connected, else the system default
    // input when it is a listed microphone.
    std::optional<AudioInputDevice> current(const std::optional<std::string>& selectedUID);
};

} // namespace orvane
