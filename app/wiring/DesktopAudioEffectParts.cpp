/*
 * Forwards each sound change of a dictation to the part that makes it and holds no state beyond
 * those parts. Boosting, ducking and muting each go to their own part, which has a matching
 * restore. Media calls go to media playback, and volume reads and writes go straight to the audio
 * devices.
 */
#include "app/wiring/DesktopAudioEffectParts.h"

#include "platform/AudioDevices.h"

namespace orvane {

DesktopAudioEffectParts::DesktopAudioEffectParts(AudioDevices& devices, DefaultsStore& store, MediaPlayers& players)
    : devices_(devices)
    , booster_(devices, store)
    , ducker_(devices, store)
    , muter_(devices, store)
    , media_(players)
{
}

void DesktopAudioEffectParts::boost(const std::optional<std::string>& deviceUID, float target)
{
    booster_.boost(deviceUID, target);
}

void DesktopAudioEffectParts::restoreBoost()
{
    booster_.restore();
}

void DesktopAudioEffectParts::duck(float factor)
{
    ducker_.duck(factor);
}

void DesktopAudioEffectParts::restoreDuck()
{
    ducker_.restore();
}

void DesktopAudioEffectParts::mute()
{
    muter_.mute();
}

void DesktopAudioEffectParts::restoreMute()
{
    muter_.restore();
}

void DesktopAudioEffectParts::pauseMedia()
{
    media_.pauseIfPlaying();
}

void DesktopAudioEffectParts::resumeMedia()
{
    media_.resume();
}

std::optional<float> DesktopAudioEffectParts::outputVolume()
{
    const auto output = devices_.defaultOutput();
    // With no default output the read is nullopt, and setOutputVolume below does nothing.
    return output ? devices_.outputVolume(output->id) : std::nullopt;
}

void DesktopAudioEffectParts::setOutputVolume(float value)
{
    if (const auto output = devices_.defaultOutput())
        devices_.setOutputVolume(output->id, value);
}

// The same device the booster chooses: the selected one when connected, else
// the default input.
std::optional<float> DesktopAudioEffectParts::inputVolume(const std::optional<std::string>& deviceUID)
{
    const auto input = devices_.current(deviceUID);
    return input ? devices_.inputVolume(input->id) : std::nullopt;
}

void DesktopAudioEffectParts::setInputVolume(const std::optional<std::string>& deviceUID, float value)
{
    if (const auto input = devices_.current(deviceUID))
        devices_.setInputVolume(input->id, value);
}

void DesktopAudioEffectParts::restorePending()
{
    // All three parts are asked in turn, booster, ducker, muter, each for its own waiting restore.
    booster_.restorePending();
    ducker_.restorePending();
    muter_.restorePending();
}

void DesktopAudioEffectParts::repairAfterCrash(AudioDevices& devices, DefaultsStore& store)
{
    // Static, so it needs no instance, only the devices and the store, and can run before any
    // parts are built.
    InputGainBooster::repairAfterCrash(devices, store);
    VolumeDucker::repairAfterCrash(devices, store);
    OutputMuter::repairAfterCrash(devices, store);
}

} // namespace orvane
