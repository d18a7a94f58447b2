/*
 * Lowers the default output's volume and puts it back, keeping the volume from before the duck
 * both in `saved_` and under one key in the defaults store. `duck` saves before it writes, so a
 * crash after the write still leaves a record. `restoreOutput` deletes that record only after a
 * successful write. `repairAfterCrash` does the same restore at start-up, without an instance.
 */
#include "platform/audio/VolumeDucker.h"

#include <algorithm>
#include <string>

#include "core/common/CoreLog.h"
#include "core/common/DefaultsStore.h"
#include "platform/AudioDevices.h"
#include "platform/audio/SavedDeviceState.h"

namespace orvane {

namespace {

constexpr auto duckedKey = SavedDeviceState::duckedOutputVolumeKey;

float unit(double value)
{
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

bool restoreOutput(AudioDevices& devices, DefaultsStore& store, const SavedDeviceState::Record& record)
{
    auto id = devices.outputDeviceID(record.uid);
    if (!id || !devices.setOutputVolume(*id, unit(record.value)))
        return false;
    SavedDeviceState::remove(store, duckedKey);
    return true;
}

} // namespace

VolumeDucker::VolumeDucker(AudioDevices& devices, DefaultsStore& store)
    : devices_(devices)
    , store_(store)
{
}

void VolumeDucker::duck(float factor)
{
    if (saved_)
        return;
    // Runs before the volume is read, so an output still at its ducked level from a failed restore
    // is put back first and not saved as the original.
    restorePending();
    auto output = devices_.defaultOutput();
    if (!output)
        return;
    auto volume = devices_.outputVolume(output->id);
    // The negated test also skips a NaN volume. For example, 0.03 is left as it is, while 0.8 with
    // a factor of 0.3 becomes 0.24.
    if (!volume || !(*volume > 0.05f))
        return;
    saved_ = Saved{output->uid, *volume};
    SavedDeviceState::save(store_, duckedKey, output->uid, *volume);
    devices_.setOutputVolume(output->id, unit(static_cast<double>(factor) * *volume));
}

void VolumeDucker::restore()
{
    if (!saved_)
        return;
    // The in-memory copy is dropped even if the write fails, so `restorePending`, which does
    // nothing while ducked, can retry from the stored record.
    Saved saved = std::move(*saved_);
    saved_.reset();
    restoreOutput(devices_, store_, {saved.uid, saved.volume});
}

void VolumeDucker::restorePending()
{
    if (saved_)
        return;
    if (auto record = SavedDeviceState::load(store_, duckedKey))
        restoreOutput(devices_, store_, *record);
}

void VolumeDucker::repairAfterCrash(AudioDevices& devices, DefaultsStore& store)
{
    if (!store.contains(duckedKey))
        return;
    if (auto record = SavedDeviceState::load(store, duckedKey)) {
        if (restoreOutput(devices, store, *record))
            CoreLog::warn("Восстановлена громкость Linux после сбоя: "
                + std::to_string(SavedDeviceState::percent(record->value)) + "%");
        return;
    }
    // A record in neither form is removed below, as is a bare number once it has been written
    // back.
    if (auto bare = store.number(duckedKey)) {
        // The oldest form: the volume alone, for the current default output.
        auto output = devices.defaultOutput();
        if (!output || !devices.setOutputVolume(output->id, unit(*bare)))
            return;
    }
    SavedDeviceState::remove(store, duckedKey);
}

} // namespace orvane
