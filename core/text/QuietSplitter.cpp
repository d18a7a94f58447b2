/*
 * Cuts a recording into pieces of about maxSeconds, each cut at the middle of the quietest 50 ms
 * window in the last third of the span being cut; a rest shorter than minTailSeconds joins the
 * last piece, which may then exceed maxSeconds.
 */
#include "core/text/QuietSplitter.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace orvane::QuietSplitter {

namespace {

// Whether seconds × rate is a sample count we can cut by: finite and well
// inside a signed 64-bit integer.
bool fitsSampleCount(double rate, double seconds)
{
    // 9e18 stays below 2^63 (about 9.22e18), so the later cast to int64_t cannot overflow.
    double product = rate * seconds;
    return std::isfinite(product) && std::abs(product) < 9.0e18;
}

} // namespace

std::vector<std::vector<float>> split(std::span<const float> samples, double sampleRate, double maxSeconds)
{
    std::vector<std::vector<float>> pieces;
    const auto count = static_cast<std::int64_t>(samples.size());
    auto whole = [&] {
        if (count > 0)
            pieces.emplace_back(samples.begin(), samples.end());
        return pieces;
    };

    // Below 40 Hz the window is under 2 samples and its half-step is 0, so the scan could not
    // advance; such input comes back whole, or as no piece when empty.
    if (!std::isfinite(sampleRate) || sampleRate < 40 || !fitsSampleCount(sampleRate, maxSeconds))
        return whole();
    const auto maxSamples = static_cast<std::int64_t>(sampleRate * maxSeconds);
    if (maxSamples <= 0 || count <= maxSamples)
        return whole();

    // At 16 kHz with maxSeconds 30: window 800, half 400, maxSamples 480000, lead 320000, so
    // windows start from 320000 to 479200 and a cut lands between 320400 and 479600.
    const auto window = static_cast<std::int64_t>(sampleRate * 0.05);
    const std::int64_t half = window / 2;
    const std::int64_t lead = (2 * maxSamples) / 3;
    const auto tailSamples
        = static_cast<std::int64_t>(minTailSeconds * static_cast<double>(static_cast<std::int64_t>(sampleRate)));
    const float* data = samples.data();

    auto piece = [&](std::int64_t from, std::int64_t to) { return std::vector<float>(data + from, data + to); };

    std::int64_t start = 0;
    while (true) {
        std::int64_t cut = start + maxSamples;
        float best = std::numeric_limits<float>::max();
        for (std::int64_t w = start + lead; w <= start + maxSamples - window; w += half) {
            float sum = 0;
            for (std::int64_t k = w; k < w + window; ++k)
                sum += data[k] * data[k];
            float loudness = std::sqrt(sum / static_cast<float>(window));
            // The strict comparison keeps the earliest of equally quiet windows.
            if (loudness < best) {
                best = loudness;
                cut = w + half;
            }
        }
        pieces.push_back(piece(start, cut));
        if (count - cut > maxSamples) {
            start = cut;
            continue;
        }
        if (cut == count)
            break;
        if (count - cut < tailSamples)
            pieces.back().insert(pieces.back().end(), data + cut, data + count);
        else
            pieces.push_back(piece(cut, count));
        break;
    }
    return pieces;
}

} // namespace orvane::QuietSplitter
