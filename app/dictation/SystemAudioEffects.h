#pragma once

// The sound changes of a dictation on the desktop: a louder microphone while
// recording, other sound paused, lowered or muted, and all of it undone at the
// end. The booster, ducker, muter and media playback of the audio layer do
// the work (each keeps its own crash record); this object orders them, runs
// media pause and resume one after the other off the main thread, and never
// undoes a volume the user set while the dictation ran.

#include <memory>
#include <optional>
#include <string>

#include "app/dictation/AudioEffects.h"
#include "app/dictation/AudioQueue.h"

namespace orvane {

// What the sound changes are made of.
class AudioEffectParts {
public:
    virtual ~AudioEffectParts() = default;
    virtual void boost(const std::optional<std::string>& deviceUID, float target) = 0;
    virtual void restoreBoost() = 0;
    virtual void duck(float factor) = 0;
    virtual void restoreDuck() = 0;
    // Leaves an output the user had muted alone.
    virtual void mute() = 0;
    virtual void restoreMute() = 0;
    // Blocking; called one at a time, in order.
    virtual void pauseMedia() = 0;
    virtual void resumeMedia() = 0;
    // Volumes as they are now (0...1); none when they cannot be read.
    virtual std::optional<float> outputVolume() = 0;
    virtual void setOutputVolume(float value) = 0;
    virtual std::optional<float> inputVolume(const std::optional<std::string>& deviceUID) = 0;
    virtual void setInputVolume(const std::optional<std::string>& deviceUID, float value) = 0;
};

class SystemAudioEffects final : public AudioEffects {
public:
    static constexpr float duckFactor = 0.25f;

    // `media` runs media pause and resume in order; the application's is a
    // serial queue of its own.
    explicit SystemAudioEffects(std::shared_ptr<AudioEffectParts> parts, std::shared_ptr<AudioQueue> media = nullptr);

    void boostInput(const std::optional<std::string>& deviceUID, float target) override;
    void quietPlayback(PlaybackAction action) override;
    void restoreAll() override;

private:
    struct Applied {
        std::optional<std::string> deviceUID;
        std::optional<float> value; // the volume as the effect left it
    };

    std::shared_ptr<AudioEffectParts> parts_;
    std::shared_ptr<AudioQueue> media_;
    std::optional<Applied> boosted_;
    std::optional<Applied> ducked_;
};

} // namespace orvane
