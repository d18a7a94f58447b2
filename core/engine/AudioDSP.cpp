/*
 * Sample-level measures for whole clips and live buffers. rms is the building block:
 * speechThreshold, trimSilence and trailingSilence apply it to fixed-length frames, and isSilent
 * adds a peak test. samplesIn turns seconds into a frame length and gives 0 for anything
 * unmeasurable; trimSilence and trailingSilence then leave the audio unchanged. The two sanitisers
 * write into the span in place; the rest only read.
 */
#include "core/engine/AudioDSP.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvane::AudioDSP {

namespace {

// Whole samples in `seconds` at `sampleRate`, truncated; 0 when not measurable.
std::size_t samplesIn(double sampleRate, double seconds)
{
    // Example: 16000 Hz × 0.02 s gives 320 samples. Less than one sample or a NaN gives 0, and
    // huge products are capped so the cast stays in range.
    double n = sampleRate * seconds;
    if (!std::isfinite(n) || n < 1)
        return 0;
    if (n > 1e15)
        return static_cast<std::size_t>(1e15);
    return static_cast<std::size_t>(n);
}

} // namespace

void silenceNonFinite(std::span<float> samples)
{
    for (float& sample : samples)
        if (!std::isfinite(sample))
            sample = 0;
}

void clampToUnit(std::span<float> samples)
{
    for (float& sample : samples)
        sample = std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f;
}

float rms(std::span<const float> samples)
{
    if (samples.empty())
        return 0;
    // Eight independent partial sums let the compiler vectorise the loop.
    float partial[8] = {};
    const std::size_t n = samples.size();
    // Example: 19 samples give whole = 16, so two rounds of eight, then three leftover samples
    // added one by one.
    const std::size_t whole = n - n % 8;
    for (std::size_t i = 0; i < whole; i += 8)
        for (std::size_t k = 0; k < 8; ++k)
            partial[k] += samples[i + k] * samples[i + k];
    float sum = 0;
    for (float p : partial)
        sum += p;
    for (std::size_t i = whole; i < n; ++i)
        sum += samples[i] * samples[i];
    return std::sqrt(sum / static_cast<float>(n));
}

float meterLevel(float level)
{
    if (!(level > 0))
        return 0;
    // Example: level 0.1 is -20 dBFS, so (-20 + 50) / 50 = 0.6. A level above 1 is above 0 dBFS
    // and clamps to 1.
    float value = (20 * std::log10(level) + 50) / 50;
    return std::clamp(value, 0.0f, 1.0f);
}

float speechThreshold(std::span<const float> samples, std::size_t frame)
{
    if (samples.empty() || frame == 0)
        return silenceRMS;
    std::vector<float> levels;
    levels.reserve(samples.size() / frame + 1);
    for (std::size_t start = 0; start < samples.size(); start += frame)
        levels.push_back(rms(samples.subspan(start, std::min(frame, samples.size() - start))));
    std::sort(levels.begin(), levels.end());
    // The tenth-percentile frame level: with 50 frames, index 5 of the sorted list. Three times it
    // is the threshold, but never below 0.004.
    float floor = levels[levels.size() / 10];
    return std::max(3 * floor, 0.004f);
}

AudioClip trimSilence(const AudioClip& clip, double marginSeconds)
{
    const std::size_t frame = samplesIn(clip.sampleRate, 0.02);
    const std::size_t count = clip.samples.size();
    // Clips of four frames or fewer (80 ms at 16 kHz) come back whole.
    if (frame == 0 || 4 * frame >= count)
        return clip;
    std::span<const float> samples(clip.samples);
    const float threshold = speechThreshold(samples, frame);

    std::size_t first = count;
    std::size_t last = 0;
    for (std::size_t start = 0; start < count; start += frame) {
        std::size_t end = std::min(start + frame, count);
        if (rms(samples.subspan(start, end - start)) > threshold) {
            first = std::min(first, start);
            last = end;
        }
    }
    if (first == count)
        return clip;

    // Example at 16 kHz: loud frames span samples 6400 to 12800 of 32000, and a 0.2 s margin is
    // 3200 samples, so samples 3200 to 16000 are kept.
    const std::size_t margin
        = std::isfinite(marginSeconds) && marginSeconds > 0 ? samplesIn(clip.sampleRate, marginSeconds) : 0;
    const std::size_t start = first > margin ? first - margin : 0;
    const std::size_t end = std::min(count, last + std::min(margin, count));
    if (start == 0 && end == count)
        return clip;
    return AudioClip{std::vector<float>(clip.samples.begin() + static_cast<std::ptrdiff_t>(start),
                         clip.samples.begin() + static_cast<std::ptrdiff_t>(end)),
        clip.sampleRate};
}

bool isSilent(const AudioClip& clip)
{
    if (clip.samples.empty())
        return true;
    float peak = 0;
    for (float s : clip.samples)
        peak = std::max(peak, std::fabs(s));
    if (peak < 0.01f)
        return true;
    return rms(clip.samples) < 0.002f;
}

double trailingSilence(std::span<const float> samples, double sampleRate, float threshold)
{
    const std::size_t frame = samplesIn(sampleRate, 0.05);
    if (frame == 0 || samples.size() < frame)
        return 0;
    std::size_t frames = 0;
    // Steps back one whole frame at a time and stops at the first loud one. A remainder shorter
    // than a frame at the start is never counted: 2000 silent samples at 16 kHz give two
    // 800-sample frames, 0.1 s.
    for (std::size_t end = samples.size(); end >= frame; end -= frame) {
        if (rms(samples.subspan(end - frame, frame)) > threshold)
            break;
        ++frames;
    }
    return static_cast<double>(frames * frame) / sampleRate;
}

} // namespace orvane::AudioDSP
