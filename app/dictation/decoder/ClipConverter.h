#pragma once

// Turns decoded audio, interleaved float frames at the file's rate and
// channels, into what a microphone take is: 16 kHz mono samples, finite and
// within -1...1. Frames are clamped (a non-finite sample is silence), mixed
// down to the mean of their channels and resampled with libsoxr in bounded
// pieces; 16 kHz mono passes as it is. What comes out goes to the sink a
// block at a time, and nothing beyond the longest clip is ever made. Used
// inside the decoder process; throws DecodeFailure (AudioTrack.h).

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "app/dictation/decoder/DecoderProtocol.h"

namespace orvane {

class ClipConverter {
public:
    static constexpr double targetRate = DecoderProtocol::sampleRate;
    using Sink = std::function<void(std::span<const float>)>;

    ClipConverter(double rate, std::size_t channels, std::size_t maxSamples, Sink sink);
    ~ClipConverter();
    ClipConverter(const ClipConverter&) = delete;
    ClipConverter& operator=(const ClipConverter&) = delete;

    // Takes frames; changes them in place (clamped).
    void push(std::span<float> interleaved);
    // The input has ended: what the resampler still holds goes out. A file
    // that gave nothing at all is a format failure, whatever its form (a
    // reader that could not set aside a container's tables gives no packets).
    void finish();

private:
    void emit(std::span<float> samples);
    void emitResampled(std::span<float> samples);

    class Resampler;
    std::size_t channels_;
    std::size_t maxSamples_;
    std::size_t made_ = 0;
    Sink sink_;
    std::vector<float> mono_;
    std::unique_ptr<Resampler> resampler_;
};

} // namespace orvane
