/*
 * Turns interleaved frames into 16 kHz mono for the sink. push clamps each block in place, then
 * either emits it as it is (already 16 kHz mono) or mixes it into mono_ and feeds the Resampler,
 * and every piece the Resampler makes is clamped again. emit counts made_ against maxSamples_
 * before the sink sees a block, so an overlong clip fails before any of its excess goes out. The
 * order of calls is any number of push calls, then one finish, which drains the resampler and
 * fails when nothing at all was emitted.
 */
#include "app/dictation/decoder/ClipConverter.h"

#include <soxr.h>

#include <algorithm>

#include "app/dictation/decoder/AudioTrack.h"
#include "core/engine/AudioDSP.h"

namespace orvane {

using DecoderProtocol::Reason;

namespace {

struct SoxrDeleter {
    void operator()(soxr* s) const { soxr_delete(s); }
};

// One channel from interleaved frames: the mean of each frame's channels.
void mixDown(std::span<const float> block, std::size_t channels, std::vector<float>& mono)
{
    // Integer division drops a trailing partial frame; the stereo frame (0.5, -0.1) gives 0.2.
    const std::size_t frames = block.size() / channels;
    mono.resize(frames);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        float sum = 0;
        for (std::size_t c = 0; c < channels; ++c)
            sum += block[frame * channels + c];
        mono[frame] = sum / static_cast<float>(channels);
    }
}

} // namespace

// Mono blocks of any rate to 16 kHz, a piece at a time: what one piece makes
// is bounded whatever the block's length and the rates.
class ClipConverter::Resampler {
public:
    // The output buffer holds one piece's share plus 256. At 48 kHz that is 4096 × 16000 / 48000 =
    // 1365, giving 1621 samples; at 8 kHz it is 8448.
    explicit Resampler(double inputRate)
    {
        soxr_error_t error = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        state_.reset(soxr_create(inputRate, targetRate, 1, &error, &io, &quality, nullptr));
        if (error || !state_)
            throw DecodeFailure(Reason::format);
        // Room for a piece's share and the converter's delay.
        buffer_.resize(static_cast<std::size_t>(static_cast<double>(piece) * targetRate / inputRate) + 256);
    }

    template <typename Out>
    void push(std::span<const float> samples, Out&& out)
    {
        std::size_t offset = 0;
        while (offset < samples.size()) {
            // soxr may take fewer samples than it is offered. offset advances only by what it
            // used, so the rest is offered again on the next pass.
            const std::size_t take = std::min(piece, samples.size() - offset);
            std::size_t used = 0;
            std::size_t made = 0;
            if (soxr_process(state_.get(), samples.data() + offset, take, &used, buffer_.data(), buffer_.size(), &made))
                throw DecodeFailure(Reason::format);
            out(std::span<float>(buffer_.data(), made));
            offset += used;
        }
    }

    template <typename Out>
    void finish(Out&& out)
    {
        while (true) {
            std::size_t made = 0;
            // A null input tells soxr that the input has ended. It is called until it makes
            // nothing more, which flushes the tail it held back as delay.
            if (soxr_process(state_.get(), nullptr, 0, nullptr, buffer_.data(), buffer_.size(), &made))
                throw DecodeFailure(Reason::format);
            if (made == 0)
                break;
            out(std::span<float>(buffer_.data(), made));
        }
    }

private:
    static constexpr std::size_t piece = 4096;
    std::unique_ptr<soxr, SoxrDeleter> state_;
    std::vector<float> buffer_;
};

ClipConverter::ClipConverter(double rate, std::size_t channels, std::size_t maxSamples, Sink sink)
    : channels_(channels)
    , maxSamples_(maxSamples)
    , sink_(std::move(sink))
{
    // 16 kHz stereo still goes through the resampler at ratio 1, because only that path mixes the
    // channels down.
    if (rate != targetRate || channels != 1)
        resampler_ = std::make_unique<Resampler>(rate);
}

ClipConverter::~ClipConverter() = default;

void ClipConverter::push(std::span<float> interleaved)
{
    AudioDSP::clampToUnit(interleaved);
    if (!resampler_)
        return emit(interleaved);
    mixDown(interleaved, channels_, mono_);
    resampler_->push(mono_, [this](std::span<float> made) { emitResampled(made); });
}

void ClipConverter::finish()
{
    if (resampler_)
        resampler_->finish([this](std::span<float> made) { emitResampled(made); });
    if (made_ == 0)
        throw DecodeFailure(Reason::format);
}

void ClipConverter::emit(std::span<float> samples)
{
    if (samples.empty())
        return;
    // The check comes before counting. With maxSamples_ 16064 and 16000 already made, a block of
    // 100 throws tooLong and none of it reaches the sink.
    if (made_ + samples.size() > maxSamples_)
        throw DecodeFailure(Reason::tooLong);
    made_ += samples.size();
    sink_(samples);
}

void ClipConverter::emitResampled(std::span<float> samples)
{
    // The resampler's ringing may overshoot a full-scale input.
    AudioDSP::clampToUnit(samples);
    emit(samples);
}

} // namespace orvane
