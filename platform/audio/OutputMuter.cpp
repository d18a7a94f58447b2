/*
 * mute and restore work as a pair through muted_, the UID this object muted. The defaults-store
 * record mirrors it, so repairAfterCrash can unmute after a crash. unmute turns the UID into a
 * current device id and removes the record only when unmuting worked.
 */
#include "platform/audio/OutputMuter.h"

#include "core/common/CoreLog.h"
#include "core/common/DefaultsStore.h"
#include "platform/AudioDevices.h"
#include "platform/audio/SavedDeviceState.h"

namespace orvane {

namespace {

constexpr auto mutedKey = SavedDeviceState::mutedOutputKey;

bool unmute(AudioDevices& devices, DefaultsStore& store, const std::string& uid)
{
    auto id = devices.outputDeviceID(uid);
    if (!id || !devices.setOutputMuted(*id, false))
        return false;
    SavedDeviceState::remove(store, mutedKey);
    return true;
}

} // namespace

OutputMuter::OutputMuter(AudioDevices& devices, DefaultsStore& store)
    : devices_(devices)
    , store_(store)
{
}

void OutputMuter::mute()
{
    if (muted_)
        return;
    // Finishes an earlier unmute that is still pending first, because the save below overwrites
    // that record.
    restorePending();
    auto output = devices_.defaultOutput();
    if (!output)
        return;
    auto muted = devices_.outputMuted(output->id);
    // An output whose mute state cannot be read, or one the user muted already, is neither
    // recorded nor touched.
    if (!muted || *muted)
        return;
    muted_ = output->uid;
    // Written before muting, so a crash between the two steps still leaves a record to repair
    // from.
    SavedDeviceState::save(store_, mutedKey, output->uid, 1);
    devices_.setOutputMuted(output->id, true);
}

void OutputMuter::restore()
{
    if (!muted_)
        return;
    std::string uid = std::move(*muted_);
    // muted_ is cleared even when unmuting fails; the stored record then stays for restorePending.
    muted_.reset();
    unmute(devices_, store_, uid);
}

void OutputMuter::restorePending()
{
    if (muted_)
        return;
    if (auto record = SavedDeviceState::load(store_, mutedKey))
        unmute(devices_, store_, record->uid);
}

void OutputMuter::repairAfterCrash(AudioDevices& devices, DefaultsStore& store)
{
    if (!store.contains(mutedKey))
        return;
    if (auto record = SavedDeviceState::load(store, mutedKey)) {
        if (unmute(devices, store, record->uid))
            CoreLog::warn("Звук Linux включён обратно после сбоя");
        return;
    }
    if (store.boolean(mutedKey) == true) {
        // The oldest form: a bare true for the current default output.
        auto output = devices.defaultOutput();
        if (!output || !devices.setOutputMuted(output->id, false))
            return;
    }
    // Reached when no object record loaded; a value other than true is removed without touching
    // any device.
    SavedDeviceState::remove(store, mutedKey);
}

} // namespace orvane
