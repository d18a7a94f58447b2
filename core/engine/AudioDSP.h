#pragma once

#include <cstddef>
#include <span>

#include "core/engine/AudioClip.h"

// Level and silence measures on audio samples. Pure functions; `rms` is safe on
// a real-time thread (one pass, no allocation).
namespace orvane::AudioDSP {

// RMS level below which audio counts as silence.
inline constexpr float silenceRMS = 0.01f;

float rms(std::span<const float> samples);
// Makes every NaN or infinite sample silence (0), in place: audio that enters
// from a file or a device never carries them further.
void silenceNonFinite(std::span<float> samples);
// Keeps every sample finite and within -1...1, in place: NaN and infinities
// become silence (0), larger values the nearest bound.
void clampToUnit(std::span<float> samples);
// A level meter value in 0...1: -50 dBFS and below show as 0, 0 dBFS as 1.
float meterLevel(float level);
// RMS above which a frame of `frame` samples counts as speech, from the quietest tenth of the frames.
float speechThreshold(std::span<const float> samples, std::size_t frame);
// Cuts leading and trailing silence (20 ms frames), keeping `marginSeconds` around the speech.
// Never empties a clip: too short, unvoiced or unmeasurable clips come back unchanged.
AudioClip trimSilence(const AudioClip& clip, double marginSeconds);
bool isSilent(const AudioClip& clip);
// Seconds of silence (50 ms frames at or below `threshold`) at the end of the samples.
double trailingSilence(std::span<const float> samples, double sampleRate, float threshold);

} // namespace orvane::AudioDSP
