#include "app/dictation/AudioFileLoader.h"

extern "C" {
#include <libavutil/error.h>
}
#include <soxr.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <unistd.h>
#include <limits>
#include <vector>

#include "app/dictation/decoder/AudioTrackDecoder.h"
#include "core/common/OrvaneError.h"
#include "core/common/SharedLibrary.h"
#include "core/engine/AudioDSP.h"

namespace orvane {

namespace {

// The decoder library's functions, looked up when the first file is read.
struct Decoder {
    OrvaneAudioTrackOpen* open = nullptr;
    OrvaneAudioTrackRead* read = nullptr;
    OrvaneAudioTrackClose* close = nullptr;
    OrvaneAudioTrackErrorText* errorText = nullptr;
};

// The decoder; throws when its library cannot be opened (an installation
// that lacks it).
const Decoder& decoder()
{
    static SharedLibrary library("liborvane-audio-decoder.so");
    static const Decoder functions = [] {
        Decoder d;
        d.open = library.function<OrvaneAudioTrackOpen>("orvane_audio_track_open");
        d.read = library.function<OrvaneAudioTrackRead>("orvane_audio_track_read");
        d.close = library.function<OrvaneAudioTrackClose>("orvane_audio_track_close");
        d.errorText = library.function<OrvaneAudioTrackErrorText>("orvane_audio_track_error_text");
        return d;
    }();
    if (const std::string problem = library.problem(); !problem.empty())
        throw OrvaneError::engineUnavailable("чтение аудиофайлов: " + problem);
    return functions;
}

// What the user is told: the file's name and what is wrong with it. The
// controller puts it after "Не удалось открыть файл: ".
std::string unreadableFileText(int code, const std::filesystem::path& file)
{
    const std::string name = "«" + file.filename().string() + "»";
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return name + " не найден";
    if (::access(file.c_str(), R_OK) != 0)
        return "нет прав на чтение " + name;
    if (code == AVERROR_STREAM_NOT_FOUND)
        return "в " + name + " нет звука";
    if (code == AVERROR_DECODER_NOT_FOUND)
        return "звук в " + name + " записан в формате, который не поддерживается";
    return name + " — не аудиофайл или файл повреждён";
}

} // namespace

AudioFileError::AudioFileError(int code, const std::filesystem::path& file)
    : std::runtime_error(unreadableFileText(code, file))
    , code_(code)
{
}

std::string AudioFileError::logDescription() const
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // The error came from the decoder, so its library is open.
    decoder().errorText(code_, text, sizeof text);
    return "ffmpeg#" + std::to_string(code_) + " (" + text + ")";
}

namespace AudioFileLoading {

namespace {

OrvaneError formatError()
{
    return OrvaneError::badResponse("формат файла");
}

OrvaneError tooLong()
{
    return OrvaneError::badResponse("слишком длинный файл");
}

struct SoxrDeleter {
    void operator()(soxr* s) const { soxr_delete(s); }
};

// Converts mono blocks of any rate to 16 kHz, appending to `out`.
class Resampler {
public:
    Resampler(double inputRate, std::vector<float>& out, std::size_t maxSamples)
        : out_(out)
        , maxSamples_(maxSamples)
    {
        soxr_error_t error = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        state_.reset(soxr_create(inputRate, targetRate, 1, &error, &io, &quality, nullptr));
        if (error || !state_)
            throw formatError();
        ratio_ = targetRate / inputRate;
    }

    // Converts the block a piece at a time: what one piece gives is bounded
    // whatever the block's length and the rates, and the clip's limit is met
    // before more is made.
    void push(const float* samples, std::size_t count)
    {
        constexpr std::size_t piece = 4096;
        // Room for a piece's share and the converter's delay.
        buffer_.resize(static_cast<std::size_t>(static_cast<double>(piece) * ratio_) + 256);
        std::size_t offset = 0;
        while (offset < count) {
            const std::size_t take = std::min(piece, count - offset);
            std::size_t used = 0;
            std::size_t made = 0;
            if (soxr_process(state_.get(), samples + offset, take, &used, buffer_.data(), buffer_.size(), &made))
                throw formatError();
            append(buffer_.data(), made);
            offset += used;
        }
    }

    // Tells the converter the input has ended and takes what it still holds.
    void finish()
    {
        std::vector<float> buffer(4096);
        while (true) {
            std::size_t made = 0;
            if (soxr_process(state_.get(), nullptr, 0, nullptr, buffer.data(), buffer.size(), &made))
                throw formatError();
            if (made == 0)
                break;
            append(buffer.data(), made);
        }
    }

private:
    void append(const float* samples, std::size_t count)
    {
        if (out_.size() + count > maxSamples_)
            throw tooLong();
        out_.insert(out_.end(), samples, samples + count);
        // The converter's ringing may overshoot a full-scale input.
        AudioDSP::clampToUnit(std::span<float>(out_).last(count));
    }

    std::vector<float>& out_;
    std::vector<float> buffer_;
    std::size_t maxSamples_;
    double ratio_ = 1;
    std::unique_ptr<soxr, SoxrDeleter> state_;
};

// One channel from interleaved frames: the mean of each frame's channels.
void mixDown(const float* block, std::size_t frames, std::size_t channels, std::vector<float>& mono)
{
    mono.resize(frames);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        float sum = 0;
        for (std::size_t c = 0; c < channels; ++c)
            sum += block[frame * channels + c];
        mono[frame] = sum / static_cast<float>(channels);
    }
}

// Takes the decoded audio block by block, as interleaved float frames at the
// file's rate, and makes the clip of it: 16 kHz mono taken as it is, anything
// else mixed down and resampled.
class ClipBuilder {
public:
    ClipBuilder(double rate, std::size_t channels, std::size_t expectedSamples, double maxSeconds)
        : channels_(channels)
        , maxSamples_(static_cast<std::size_t>(maxSeconds * targetRate) + 64)
        , passThrough_(rate == targetRate && channels == 1)
    {
        clip_.sampleRate = targetRate;
        clip_.samples.reserve(std::min(expectedSamples, maxSamples_));
        if (!passThrough_)
            resampler_ = std::make_unique<Resampler>(rate, clip_.samples, maxSamples_);
    }

    void push(float* block, std::size_t frames)
    {
        AudioDSP::clampToUnit(std::span<float>(block, frames * channels_));
        if (passThrough_) {
            if (clip_.samples.size() + frames > maxSamples_)
                throw tooLong();
            clip_.samples.insert(clip_.samples.end(), block, block + frames);
            return;
        }
        mixDown(block, frames, channels_, mono_);
        resampler_->push(mono_.data(), frames);
    }

    AudioClip finish()
    {
        if (resampler_) {
            resampler_->finish();
            if (clip_.samples.empty())
                throw formatError();
        }
        clip_.samples.shrink_to_fit();
        return std::move(clip_);
    }

private:
    std::size_t channels_;
    std::size_t maxSamples_;
    bool passThrough_;
    AudioClip clip_;
    std::vector<float> mono_;
    std::unique_ptr<Resampler> resampler_;
};

// ---- Decoding ----

struct TrackCloser {
    void operator()(OrvaneAudioTrack* track) const { decoder().close(track); }
};

// A code of the decoder as what `load` throws.
// What the decoder asks before each read of the file: a stop request, or a
// load that has run out of time.
struct Interruption {
    std::stop_token stop;
    std::chrono::steady_clock::time_point deadline;

    bool due() const { return stop.stop_requested() || std::chrono::steady_clock::now() >= deadline; }
    [[noreturn]] void raise() const
    {
        if (stop.stop_requested())
            throw OrvaneError::cancelled();
        throw OrvaneError::timeout();
    }
    static int asked(void* context) { return static_cast<const Interruption*>(context)->due() ? 1 : 0; }
};

// A code of the decoder as what `load` throws.
[[noreturn]] void fail(int code, const std::filesystem::path& path, const Interruption& interruption)
{
    if (code == orvaneAudioTrackStopped)
        interruption.raise();
    if (code == orvaneAudioTrackFormat)
        throw formatError();
    throw AudioFileError(code, path);
}

// How many samples to set aside for the clip before it is read: what the
// container says, as far as the file's size makes it believable (a few bytes
// may claim hours). Low-rate speech codecs give about 100 bytes of clip per
// byte of file; a clip that outgrows its first room grows as any vector.
std::size_t roomFor(double expectedSamples, const std::filesystem::path& path)
{
    std::error_code error;
    const auto bytes = std::filesystem::file_size(path, error);
    const double believable = error ? 0.0 : static_cast<double>(bytes) * 32.0;
    return static_cast<std::size_t>(std::min(expectedSamples, believable));
}

} // namespace

AudioClip load(const std::filesystem::path& path, std::stop_token stop, double maxSeconds,
    std::chrono::milliseconds timeLimit)
{
    const Decoder& decoding = decoder();
    Interruption interruption{std::move(stop), std::chrono::steady_clock::now() + timeLimit};
    OrvaneAudioTrack* opened = nullptr;
    OrvaneAudioTrackInfo track{};
    const OrvaneAudioTrackStop asked{&Interruption::asked, &interruption};
    if (const int code = decoding.open(std::filesystem::absolute(path).c_str(), asked, &opened, &track); code != 0)
        fail(code, path, interruption);
    const std::unique_ptr<OrvaneAudioTrack, TrackCloser> reading(opened);
    if (track.rate < minRate || track.rate > maxRate)
        throw formatError();
    const double rate = track.rate;
    const auto channels = static_cast<std::size_t>(track.channels);
    const std::optional<double> duration = track.duration > 0 ? std::optional(track.duration) : std::nullopt;
    const double frames = duration.value_or(0) * rate;
    constexpr double capacityLimit = std::numeric_limits<std::uint32_t>::max();
    if (frames > capacityLimit || targetRate / rate * frames + 64 > capacityLimit)
        throw formatError();
    if (duration && *duration > maxSeconds)
        throw tooLong();

    ClipBuilder clip(rate, channels, roomFor(targetRate / rate * frames + 64, path), maxSeconds);
    // The block is the decoder's, valid until the next read; the builder
    // clamps it in place.
    std::vector<float> block;
    while (true) {
        if (interruption.due())
            interruption.raise();
        const float* samples = nullptr;
        int made = 0;
        const int code = decoding.read(reading.get(), &samples, &made);
        if (code == orvaneAudioTrackEnd)
            break;
        if (code != 0)
            fail(code, path, interruption);
        block.assign(samples, samples + static_cast<std::size_t>(made) * channels);
        clip.push(block.data(), static_cast<std::size_t>(made));
    }
    return clip.finish();
}

} // namespace AudioFileLoading

AudioFileLoader::AudioFileLoader(Scheduler& main, double maxSeconds)
    : main_(main)
    , maxSeconds_(maxSeconds)
    , alive_(std::make_shared<bool>(true))
    , worker_(std::make_unique<SerialQueue>("orvane.audiofile"))
{
}

AudioFileLoader::~AudioFileLoader()
{
    stop_.request_stop();
    alive_.reset();
    worker_.reset();
}

void AudioFileLoader::load(std::filesystem::path file, Done done)
{
    std::weak_ptr<bool> alive = alive_;
    worker_->post([this, file = std::move(file), done = std::move(done), alive, stop = stop_.get_token()]() mutable {
        Result result;
        try {
            result.clip = AudioFileLoading::load(file, stop, maxSeconds_);
        } catch (...) {
            result.error = std::current_exception();
        }
        main_.post([alive, done = std::move(done), result = std::move(result)]() mutable {
            if (alive.lock())
                done(std::move(result));
        });
    });
}

} // namespace orvane
