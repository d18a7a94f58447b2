/*
 * Builds a converter only for a valid pair of formats, and makes a libsoxr high-quality
 * interleaved float32 resampler only when the rates differ. Each convert call first lays the input
 * out in the output's channels in the reused mixed_ buffer and silences non-finite samples. It
 * then either copies that out or feeds it through soxr. Streaming calls keep soxr's held-back
 * frames from one buffer to the next; a one-shot call drains them and clears the resampler, so the
 * next piece starts fresh.
 */
#include "platform/audio/BufferConverter.h"

#include <cmath>

#include <soxr.h>

#include "core/engine/AudioDSP.h"

namespace orvane {

// Owns the soxr handle, so it is deleted with the converter; a null handle is never passed to
// soxr_delete.
struct BufferConverter::Resampler {
    soxr_t handle = nullptr;
    ~Resampler()
    {
        if (handle)
            soxr_delete(handle);
    }
};

std::unique_ptr<BufferConverter> BufferConverter::make(AudioFormat from, AudioFormat to, bool downmix)
{
    auto valid = [](const AudioFormat& f) {
        // Rates must be finite and positive, with 1 to 64 channels. Example: {44100, 2} to {16000,
        // 1} passes, but mono to {16000, 2} fails, because that output is neither mono nor the
        // input's count.
        return std::isfinite(f.sampleRate) && f.sampleRate > 0 && f.channels > 0 && f.channels <= 64;
    };
    if (!valid(from) || !valid(to) || (to.channels != 1 && to.channels != from.channels))
        return nullptr;
    std::unique_ptr<Resampler> resampler;
    // Equal rates need no resampler; convert then returns the mixed frames directly.
    if (from.sampleRate != to.sampleRate) {
        soxr_error_t error = nullptr;
        const auto io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const auto quality = soxr_quality_spec(SOXR_HQ, 0);
        // The resampler works on the output's channel count, because mixing happens before
        // resampling.
        soxr_t handle = soxr_create(from.sampleRate, to.sampleRate, to.channels, &error, &io, &quality, nullptr);
        if (error || !handle) {
            // A handle that came back together with an error is still deleted.
            if (handle)
                soxr_delete(handle);
            return nullptr;
        }
        resampler = std::make_unique<Resampler>();
        resampler->handle = handle;
    }
    return std::make_unique<BufferConverter>(Key{}, from, to, downmix, std::move(resampler));
}

BufferConverter::BufferConverter(
    Key, AudioFormat from, AudioFormat to, bool downmix, std::unique_ptr<Resampler> resampler)
    : from_(from)
    , to_(to)
    , downmix_(downmix)
    , ratio_(to.sampleRate / from.sampleRate)
    , resampler_(std::move(resampler))
{
}

BufferConverter::~BufferConverter() = default;

// Example of ratio_: 16000 / 48000 gives one output frame for every three input frames.
void BufferConverter::mix(std::span<const float> in, std::size_t frames)
{
    const std::size_t channels = from_.channels;
    if (to_.channels == from_.channels) {
        // Same layout: frames * channels samples are copied unchanged.
        mixed_.assign(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(frames * channels));
        return;
    }
    mixed_.resize(frames);
    // A mono output without downmix, or from a mono input, takes each frame's first channel.
    if (!downmix_ || channels == 1) {
        for (std::size_t i = 0; i < frames; ++i)
            mixed_[i] = in[i * channels];
        return;
    }
    // Non-finite samples are skipped, but the divisor stays the full channel count, so a stereo
    // frame {0.5, NaN} gives 0.25.
    const float scale = 1.0f / static_cast<float>(channels);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (std::size_t c = 0; c < channels; ++c)
            if (const float sample = in[i * channels + c]; std::isfinite(sample))
                sum += sample;
        mixed_[i] = sum * scale;
    }
}

std::optional<std::vector<float>> BufferConverter::convert(std::span<const float> interleaved, bool streaming)
{
    // Integer division: samples that do not make up a whole frame at the end are ignored.
    const std::size_t frames = interleaved.size() / from_.channels;
    mix(interleaved, frames);
    AudioDSP::silenceNonFinite(mixed_);
    if (!resampler_) {
        if (mixed_.empty())
            return std::nullopt;
        return std::vector<float>(mixed_.begin(), mixed_.end());
    }

    const std::size_t channels = to_.channels;
    // Room for this buffer's share of output plus what the resampler may
    // still hold; grown when a one-shot flush gives more.
    std::size_t capacity = static_cast<std::size_t>(static_cast<double>(frames) * ratio_) + 64;
    std::vector<float> out(capacity * channels);
    std::size_t produced = 0;
    std::size_t consumed = 0;
    soxr_t handle = resampler_->handle;

    while (consumed < frames) {
        // Doubles the room once it is full, before the next call, so soxr always has space to
        // write.
        if (produced == capacity) {
            capacity *= 2;
            out.resize(capacity * channels);
        }
        std::size_t inDone = 0;
        std::size_t outDone = 0;
        if (soxr_process(handle, mixed_.data() + consumed * channels, frames - consumed, &inDone,
                out.data() + produced * channels, capacity - produced, &outDone)) {
            // On an error, the state soxr holds is dropped, so the next buffer starts from
            // nothing.
            soxr_clear(handle);
            return std::nullopt;
        }
        consumed += inDone;
        produced += outDone;
        // Stops when soxr neither took input nor gave output, so the loop cannot spin.
        if (inDone == 0 && outDone == 0)
            break;
    }
    if (!streaming) {
        // The end of the piece: drain what the resampler holds back.
        for (;;) {
            if (produced == capacity) {
                capacity *= 2;
                out.resize(capacity * channels);
            }
            std::size_t outDone = 0;
            // A null input of length zero tells soxr the input has ended, so each call releases
            // held-back frames until none are left.
            if (soxr_process(
                    handle, nullptr, 0, nullptr, out.data() + produced * channels, capacity - produced, &outDone)) {
                soxr_clear(handle);
                return std::nullopt;
            }
            produced += outDone;
            if (outDone == 0)
                break;
        }
        // Resets soxr so the next one-shot piece does not start with this piece's tail.
        soxr_clear(handle);
    }
    // Nothing came out, for example a small first streaming buffer that is still inside the
    // resampler's delay.
    if (produced == 0)
        return std::nullopt;
    out.resize(produced * channels);
    return out;
}

} // namespace orvane
