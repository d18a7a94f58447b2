#pragma once

// The engines take 16 kHz mono samples. A clip at another rate is resampled
// at the engine's door instead of being decoded at the wrong speed.

#include <vector>

#include "core/engine/AudioClip.h"

namespace orvane::SpeechAudio {

inline constexpr double sampleRate = 16000;

// The clip's samples at 16 kHz (a copy when already there). A rate that is
// not finite, below 1000 Hz or above 384 kHz is refused: OrvaneError
// badResponse "формат звука".
std::vector<float> at16kHz(const AudioClip& clip);

} // namespace orvane::SpeechAudio
