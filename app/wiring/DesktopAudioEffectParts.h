#pragma once

// The sound changes of a dictation made of the audio layer's parts: the input
// gain booster, the output ducker and muter, and media pause over the
// system's media players. Each part keeps its own crash record; this object
// owns them, so the application also calls `restorePending` here after every
// device change, and `repairAfterCrash` once at start-up.
//
// Everything but media pause and resume is called on the main thread; those
// two run one after the other on the media queue.

#include "app/dictation/SystemAudioEffects.h"
#include "platform/audio/InputGainBooster.h"
#include "platform/audio/MediaPlayback.h"
#include "platform/audio/OutputMuter.h"
#include "platform/audio/VolumeDucker.h"

namespace orvane {

class AudioDevices;
class DefaultsStore;
class MediaPlayers;

class DesktopAudioEffectParts final : public AudioEffectParts {
public:
    // All three outlive this object.
    DesktopAudioEffectParts(AudioDevices& devices, DefaultsStore& store, MediaPlayers& players);

    void boost(const std::optional<std::string>& deviceUID, float target) override;
    void restoreBoost() override;
    void duck(float factor) override;
    void restoreDuck() override;
    void mute() override;
    void restoreMute() override;
    void pauseMedia() override;
    void resumeMedia() override;
    std::optional<float> outputVolume() override;
    void setOutputVolume(float value) override;
    std::optional<float> inputVolume(const std::optional<std::string>& deviceUID) override;
    void setInputVolume(const std::optional<std::string>& deviceUID, float value) override;

    // Finishes restores that waited for a device to come back.
    void restorePending();
    // Undoes changes a crash left behind: the microphone's gain, then the
    // output's volume, then its mute flag.
    static void repairAfterCrash(AudioDevices& devices, DefaultsStore& store);

private:
    AudioDevices& devices_;
    InputGainBooster booster_;
    VolumeDucker ducker_;
    OutputMuter muter_;
    MediaPlayback media_;
};

} // namespace orvane
