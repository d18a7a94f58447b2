/*
 * Carries out the dictation's sound changes through an AudioEffectParts object: a microphone
 * boost, playback paused, lowered or muted, and all of it undone by restoreAll. Boost and duck
 * each apply at most once until restoreAll and record the volume they left. restoreAll compares
 * that record with the current volume, and after restoring it sets the user's value again when the
 * two differ.
 */
#include "app/dictation/SystemAudioEffects.h"

#include <cmath>

namespace orvane {

namespace {

// Whether the user moved the volume away from what the effect set.
bool userChanged(const std::optional<float>& set, const std::optional<float>& now)
{
    // Both volumes must be known. For example, 0.25 set and 0.40 now counts as a user change,
    // while 0.25 and 0.255 does not.
    return set && now && std::fabs(*set - *now) > 0.01f;
}

} // namespace

SystemAudioEffects::SystemAudioEffects(std::shared_ptr<AudioEffectParts> parts, std::shared_ptr<AudioQueue> media)
    : parts_(std::move(parts))
    , media_(media ? std::move(media) : std::make_shared<SerialAudioQueue>("orvane.media"))
{
}

void SystemAudioEffects::boostInput(const std::optional<std::string>& deviceUID, float target)
{
    // A second boost before restoreAll is ignored, so the restore goes back to the volume from
    // before the first boost.
    if (boosted_)
        return;
    parts_->boost(deviceUID, target);
    boosted_ = Applied{deviceUID, parts_->inputVolume(deviceUID)};
}

void SystemAudioEffects::quietPlayback(PlaybackAction action)
{
    switch (action) {
    case PlaybackAction::keep: return;
    // The lambda holds its own share of the parts, so they outlive this object until the queued
    // pause has run.
    case PlaybackAction::pause: media_->async([parts = parts_] { parts->pauseMedia(); }); return;
    case PlaybackAction::lower:
        if (ducked_)
            return;
        parts_->duck(duckFactor);
        ducked_ = Applied{std::nullopt, parts_->outputVolume()};
        return;
    case PlaybackAction::mute: parts_->mute(); return;
    }
}

void SystemAudioEffects::restoreAll()
{
    if (ducked_) {
        // Read before restoreDuck, which changes the output volume.
        const auto now = parts_->outputVolume();
        parts_->restoreDuck();
        if (userChanged(ducked_->value, now))
            parts_->setOutputVolume(*now);
        ducked_.reset();
    }
    parts_->restoreMute();
    if (boosted_) {
        const auto now = parts_->inputVolume(boosted_->deviceUID);
        parts_->restoreBoost();
        if (userChanged(boosted_->value, now))
            parts_->setInputVolume(boosted_->deviceUID, *now);
        boosted_.reset();
    }
    // Queued after any pause on the same queue, so a resume cannot overtake it.
    media_->async([parts = parts_] { parts->resumeMedia(); });
}

} // namespace orvane
