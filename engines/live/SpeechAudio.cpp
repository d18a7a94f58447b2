/*
 * Resamples a clip to 16 kHz in a single soxr call, at high quality, after rejecting implausible
 * source rates.
 */
#include "engines/live/SpeechAudio.h"

#include <cmath>

#include <soxr.h>

#include "core/common/OrvaneError.h"

namespace orvane::SpeechAudio {

std::vector<float> at16kHz(const AudioClip& clip)
{
    const double rate = clip.sampleRate;
    if (!std::isfinite(rate) || rate < 1000 || rate > 384000)
        throw OrvaneError::badResponse("формат звука");
    // An empty clip is returned as it is, at any accepted rate.
    if (rate == sampleRate || clip.samples.empty())
        return clip.samples;
    const double ratio = sampleRate / rate;
    // The buffer allows the exact ratio plus 16 spare slots; for example, 100 samples at 8000 Hz
    // give ceil(200) + 16 = 216.
    std::vector<float> out(static_cast<std::size_t>(std::ceil(static_cast<double>(clip.samples.size()) * ratio)) + 16);
    std::size_t produced = 0;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_error_t error = soxr_oneshot(rate, sampleRate, 1, clip.samples.data(), clip.samples.size(), nullptr,
        out.data(), out.size(), &produced, &io, &quality, nullptr);
    if (error)
        throw OrvaneError::badResponse("формат звука");
    // The buffer is trimmed to the samples soxr reports as produced.
    out.resize(produced);
    return out;
}

} // namespace orvane::SpeechAudio
