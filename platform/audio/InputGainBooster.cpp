#include "platform/audio/InputGainBooster.h"

#include <string>

#include "core/common/CoreLog.h"
#include "core/common/DefaultsStore.h"
#include "platform/AudioDevices.h"
#include "platform/audio/SavedDeviceState.h"

namespace orvane {

namespace {

constexpr auto savedVolumeKey = SavedDeviceState::savedInputVolumeKey;

std::string percentText(double volume)
{
    return std::to_string(SavedDeviceState::percent(volume)) + "%";
}

// Writes the recorded volume back to the microphone with the recorded UID;
// removes the record when that worked. True when it was put back.
bool restoreInput(AudioDevices& devices, DefaultsStore& store, const SavedDeviceState::Record& record)
{
    auto device = devices.device(record.uid);
    if (!device || !devices.setInputVolume(device->id, static_cast<float>(record.value)))
        return false;
    SavedDeviceState::remove(store, savedVolumeKey);
    return true;
}

} // namespace

InputGainBooster::InputGainBooster(AudioDevices& devices, DefaultsStore& store)
    : devices_(devices)
    , store_(store)
{
}

void InputGainBooster::boost(const std::optional<std::string>& deviceUID, float target)
{
    if (active_)
        return;
    // A volume still waiting to be put back goes back first, or the record
    // below would overwrite the user's own volume with the boosted one.
    restorePending();
    auto device = devices_.current(deviceUID);
    if (!device)
        return;
    auto volume = devices_.inputVolume(device->id);
    if (!volume || !(*volume < target - 0.01f))
        return;
    SavedDeviceState::save(store_, savedVolumeKey, device->uid, *volume);
    if (!devices_.setInputVolume(device->id, target)) {
        SavedDeviceState::remove(store_, savedVolumeKey);
        return;
    }
    active_ = Active{device->id, device->uid, *volume};
    CoreLog::info("Чувствительность микрофона " + percentText(*volume) + " → " + percentText(target));
}

void InputGainBooster::restore()
{
    if (!active_)
        return;
    Active saved = std::move(*active_);
    active_.reset();
    if (restoreInput(devices_, store_, {saved.uid, saved.volume}))
        CoreLog::info("Чувствительность микрофона возвращена на " + percentText(saved.volume));
}

void InputGainBooster::restorePending()
{
    if (active_)
        return;
    auto record = SavedDeviceState::load(store_, savedVolumeKey);
    if (record && restoreInput(devices_, store_, *record))
        CoreLog::info("Чувствительность микрофона возвращена на " + percentText(record->value));
}

void InputGainBooster::repairAfterCrash(AudioDevices& devices, DefaultsStore& store)
{
    if (!store.contains(savedVolumeKey))
        return;
    auto record = SavedDeviceState::load(store, savedVolumeKey);
    if (!record) {
        SavedDeviceState::remove(store, savedVolumeKey); // nothing a repair could use
        return;
    }
    if (restoreInput(devices, store, *record))
        CoreLog::warn("Восстановлена чувствительность микрофона после сбоя: " + percentText(record->value));
}

} // namespace orvane
