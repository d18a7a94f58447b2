#pragma once

// The short sounds of a dictation, made by the application itself: "Tink"
// (a high ping when the pill appears), "Pop" (a soft pop on stop), "Bottle"
// (two falling notes on a cancel) and "Basso" (a low buzz for a failure).
// Each is mono 16-bit PCM at `sampleRate`, starts and ends at silence, and
// peaks at `peakLevel` × the asked volume. Pure functions.

#include <cstdint>
#include <string_view>
#include <vector>

namespace orvane::SoundCues {

inline constexpr int sampleRate = 48000;
// The peak of a cue at volume 1, as a fraction of full scale.
inline constexpr float peakLevel = 0.8f;

// The samples of the cue named `name` at `volume` (clamped to 0…1; anything
// not a number is 0); empty for a name that has no cue.
std::vector<std::int16_t> render(std::string_view name, float volume);

} // namespace orvane::SoundCues
