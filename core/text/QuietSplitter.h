#pragma once

// Cuts a long run of mono samples into pieces a speech model can take, each
// cut placed in the quietest 50 ms window of the last third of the allowed
// length so that cuts fall into pauses rather than into words.

#include <span>
#include <vector>

namespace orvane::QuietSplitter {

// A rest shorter than this after the last cut joins the previous piece.
inline constexpr double minTailSeconds = 1.0;

// Pieces of at most maxSeconds (the last one may be longer by less than
// minTailSeconds); laid end to end they give samples exactly. No pieces for no
// samples. The sample rate is expected finite and at least 40 Hz and
// maxSeconds finite and positive; when they are not, nothing is cut and the
// samples come back as one piece.
std::vector<std::vector<float>> split(std::span<const float> samples, double sampleRate, double maxSeconds);

} // namespace orvane::QuietSplitter
