/*
 * Keeps fake inputs and outputs in two vectors under one mutex. Tests add, unplug and plug them by
 * UID, while the code under test reads and writes them by numeric id. Every id-based call goes
 * through `input` or `output`, which skip unplugged devices, whereas the UID read-backs see every
 * device. A write succeeds only for a device that has that control (a set volume or mute flag) and
 * only while `failWrites` is off. Each successful write increments `writes_`.
 */
#include "platform/fake/FakeAudioDevices.h"

#include <algorithm>

namespace orvane::fake {

void FakeAudioDevices::addInput(AudioInputDevice device, std::optional<float> volume)
{
    std::lock_guard lock(mutex_);
    inputs_.push_back({std::move(device), volume});
}

void FakeAudioDevices::addOutput(AudioOutputDevice device, std::optional<float> volume, std::optional<bool> muted)
{
    std::lock_guard lock(mutex_);
    outputs_.push_back({std::move(device), volume, muted});
}

void FakeAudioDevices::setDefaultInput(std::optional<std::uint32_t> id)
{
    std::lock_guard lock(mutex_);
    defaultInput_ = id;
}

void FakeAudioDevices::setDefaultOutput(std::optional<std::uint32_t> id)
{
    std::lock_guard lock(mutex_);
    defaultOutput_ = id;
}

void FakeAudioDevices::unplug(const std::string& uid)
{
    std::lock_guard lock(mutex_);
    // Every entry with this UID is affected, so duplicate UIDs unplug together. An unknown UID
    // changes nothing.
    for (auto& i : inputs_)
        if (i.device.uid == uid)
            i.connected = false;
    for (auto& o : outputs_)
        if (o.device.uid == uid)
            o.connected = false;
}

void FakeAudioDevices::plug(const std::string& uid)
{
    std::lock_guard lock(mutex_);
    for (auto& i : inputs_)
        if (i.device.uid == uid)
            i.connected = true;
    for (auto& o : outputs_)
        if (o.device.uid == uid)
            o.connected = true;
}

void FakeAudioDevices::failWrites(bool fail)
{
    std::lock_guard lock(mutex_);
    failWrites_ = fail;
}

std::optional<float> FakeAudioDevices::inputVolumeOf(const std::string& uid) const
{
    std::lock_guard lock(mutex_);
    // The first entry with the UID answers. A device without a volume control reads as no value,
    // the same as an unknown UID.
    for (auto& i : inputs_)
        if (i.device.uid == uid)
            return i.volume;
    return std::nullopt;
}

std::optional<float> FakeAudioDevices::outputVolumeOf(const std::string& uid) const
{
    std::lock_guard lock(mutex_);
    for (auto& o : outputs_)
        if (o.device.uid == uid)
            return o.volume;
    return std::nullopt;
}

std::optional<bool> FakeAudioDevices::mutedOf(const std::string& uid) const
{
    std::lock_guard lock(mutex_);
    for (auto& o : outputs_)
        if (o.device.uid == uid)
            return o.muted;
    return std::nullopt;
}

int FakeAudioDevices::writes() const
{
    std::lock_guard lock(mutex_);
    return writes_;
}

void FakeAudioDevices::notifyChange()
{
    // The handlers are copied and then called after the lock is released. A handler can therefore
    // read the devices or register another handler without deadlocking on the non-recursive mutex.
    std::vector<std::function<void()>> handlers;
    {
        std::lock_guard lock(mutex_);
        handlers = handlers_;
    }
    for (auto& h : handlers)
        h();
}

// Expects the caller to hold `mutex_`. The pointer stays valid only until `inputs_` next grows.
FakeAudioDevices::Input* FakeAudioDevices::input(std::uint32_t id)
{
    for (auto& i : inputs_)
        if (i.device.id == id && i.connected)
            return &i;
    return nullptr;
}

FakeAudioDevices::Output* FakeAudioDevices::output(std::uint32_t id)
{
    for (auto& o : outputs_)
        if (o.device.id == id && o.connected)
            return &o;
    return nullptr;
}

std::vector<AudioInputDevice> FakeAudioDevices::inputDevices()
{
    std::lock_guard lock(mutex_);
    std::vector<AudioInputDevice> list;
    for (auto& i : inputs_)
        if (i.connected)
            list.push_back(i.device);
    return list;
}

std::optional<std::uint32_t> FakeAudioDevices::defaultInput()
{
    std::lock_guard lock(mutex_);
    return defaultInput_;
}

std::optional<AudioOutputDevice> FakeAudioDevices::defaultOutput()
{
    std::lock_guard lock(mutex_);
    if (!defaultOutput_)
        return std::nullopt;
    // A default whose device is unplugged, or was never added, gives no output.
    if (auto* o = output(*defaultOutput_))
        return o->device;
    return std::nullopt;
}

std::optional<std::uint32_t> FakeAudioDevices::outputDeviceID(const std::string& uid)
{
    std::lock_guard lock(mutex_);
    for (auto& o : outputs_)
        if (o.device.uid == uid && o.connected)
            return o.device.id;
    return std::nullopt;
}

bool FakeAudioDevices::hasInputVolume(std::uint32_t id)
{
    std::lock_guard lock(mutex_);
    auto* i = input(id);
    // True only when the device is plugged in and has a volume control, whatever its level, 0
    // included.
    return i && i->volume;
}

std::optional<float> FakeAudioDevices::inputVolume(std::uint32_t id)
{
    std::lock_guard lock(mutex_);
    auto* i = input(id);
    return i ? i->volume : std::nullopt;
}

bool FakeAudioDevices::setInputVolume(std::uint32_t id, float value)
{
    std::lock_guard lock(mutex_);
    auto* i = input(id);
    if (!i || !i->volume || failWrites_)
        return false;
    // Clamped, so 1.4 is stored as 1.0 and -0.2 as 0.
    i->volume = std::clamp(value, 0.0f, 1.0f);
    ++writes_;
    return true;
}

std::optional<float> FakeAudioDevices::outputVolume(std::uint32_t id)
{
    std::lock_guard lock(mutex_);
    auto* o = output(id);
    return o ? o->volume : std::nullopt;
}

bool FakeAudioDevices::setOutputVolume(std::uint32_t id, float value)
{
    std::lock_guard lock(mutex_);
    auto* o = output(id);
    if (!o || !o->volume || failWrites_)
        return false;
    o->volume = std::clamp(value, 0.0f, 1.0f);
    ++writes_;
    return true;
}

std::optional<bool> FakeAudioDevices::outputMuted(std::uint32_t id)
{
    std::lock_guard lock(mutex_);
    auto* o = output(id);
    return o ? o->muted : std::nullopt;
}

bool FakeAudioDevices::setOutputMuted(std::uint32_t id, bool muted)
{
    std::lock_guard lock(mutex_);
    auto* o = output(id);
    // `!o->muted` tests whether the device has a mute control, not whether it is muted, so
    // unmuting an output that is not muted still succeeds.
    if (!o || !o->muted || failWrites_)
        return false;
    o->muted = muted;
    ++writes_;
    return true;
}

void FakeAudioDevices::observeChanges(std::function<void()> handler)
{
    std::lock_guard lock(mutex_);
    handlers_.push_back(std::move(handler));
}

} // namespace orvane::fake
