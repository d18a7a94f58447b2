#pragma once

// Converts buffers of interleaved 32-bit float frames from one format to
// another: mixes the channels down and changes the sample rate (libsoxr).
// Streaming conversion keeps the resampler's state from one buffer to the
// next, so consecutive buffers join without clicks; one-shot conversion
// takes a finished piece whole and leaves the converter fresh for the next.

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/AudioCapture.h"

namespace orvane {

class BufferConverter {
public:
    // None when the two formats cannot be converted: a rate or channel count
    // that is not positive, or an output with several channels other than
    // the input's. With `downmix` the channels are averaged into a mono
    // output; without it a mono output takes the first channel.
    static std::unique_ptr<BufferConverter> make(AudioFormat from, AudioFormat to, bool downmix);
    ~BufferConverter();

    BufferConverter(const BufferConverter&) = delete;
    BufferConverter& operator=(const BufferConverter&) = delete;

    // Converts `frames` interleaved frames of the input format. None on a
    // failure or when no output frame came out (a streaming resampler holds
    // back its first few frames until it has enough input).
    std::optional<std::vector<float>> convert(std::span<const float> interleaved, bool streaming);

    const AudioFormat& inputFormat() const { return from_; }
    const AudioFormat& outputFormat() const { return to_; }
    // Output rate divided by input rate.
    double ratio() const { return ratio_; }

private:
    struct Resampler;
    struct Key {
        explicit Key() = default;
    };

public:
    BufferConverter(Key, AudioFormat from, AudioFormat to, bool downmix, std::unique_ptr<Resampler> resampler);

private:
    // Writes the input's frames in the output's channel layout into `mixed_`.
    void mix(std::span<const float> interleaved, std::size_t frames);

    AudioFormat from_;
    AudioFormat to_;
    bool downmix_;
    double ratio_;
    std::unique_ptr<Resampler> resampler_; // none when the rates are equal
    std::vector<float> mixed_;
};

} // namespace orvane
