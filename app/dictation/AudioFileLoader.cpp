#include "app/dictation/AudioFileLoader.h"

#include <sndfile.h>
#include <soxr.h>

#include <cstdint>
#include <unistd.h>
#include <limits>
#include <vector>

#include "core/common/OrvaneError.h"
#include "core/engine/AudioDSP.h"

namespace orvane {

namespace {

std::string unreadableFileText(const std::filesystem::path& file)
{
    std::error_code error;
    std::string reason = "это не аудиофайл или он повреждён";
    if (!std::filesystem::exists(file, error))
        reason = "файл не найден";
    else if (::access(file.c_str(), R_OK) != 0)
        reason = "нет прав на чтение";
    return "Не удалось прочитать файл «" + file.filename().string() + "»: " + reason;
}

} // namespace

AudioFileError::AudioFileError(int code, const std::filesystem::path& file)
    : std::runtime_error(unreadableFileText(file))
    , code_(code)
{
}

std::string AudioFileError::logDescription() const
{
    return "sndfile#" + std::to_string(code_);
}

namespace AudioFileLoading {

namespace {

constexpr sf_count_t blockFrames = 8192;

OrvaneError formatError()
{
    return OrvaneError::badResponse("формат файла");
}

OrvaneError tooLong()
{
    return OrvaneError::badResponse("слишком длинный файл");
}

struct SndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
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

    void push(const float* samples, std::size_t count)
    {
        // Room for this block's share and the converter's delay.
        std::vector<float> buffer(static_cast<std::size_t>(static_cast<double>(count) * ratio_) + 256);
        std::size_t offset = 0;
        while (offset < count) {
            std::size_t used = 0;
            std::size_t made = 0;
            if (soxr_process(
                    state_.get(), samples + offset, count - offset, &used, buffer.data(), buffer.size(), &made))
                throw formatError();
            append(buffer.data(), made);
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
    std::size_t maxSamples_;
    double ratio_ = 1;
    std::unique_ptr<soxr, SoxrDeleter> state_;
};

} // namespace

AudioClip load(const std::filesystem::path& path, std::stop_token stop, double maxSeconds)
{
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) {
        throw AudioFileError(sf_error(nullptr), path);
    }
    if (info.samplerate <= 0 || info.channels <= 0)
        throw formatError();

    const double rate = info.samplerate;
    const auto frames = static_cast<std::uint64_t>(info.frames < 0 ? 0 : info.frames);
    constexpr std::uint64_t capacityLimit = std::numeric_limits<std::uint32_t>::max();
    if (frames > capacityLimit || targetRate / rate * static_cast<double>(frames) + 64 > double(capacityLimit))
        throw formatError();
    if (static_cast<double>(frames) / rate > maxSeconds)
        throw tooLong();

    const auto maxSamples = static_cast<std::size_t>(maxSeconds * targetRate) + 64;
    const bool passThrough = info.samplerate == static_cast<int>(targetRate) && info.channels == 1;
    const auto channels = static_cast<std::size_t>(info.channels);

    AudioClip clip;
    clip.sampleRate = targetRate;
    clip.samples.reserve(static_cast<std::size_t>(targetRate / rate * static_cast<double>(frames)) + 64);

    std::unique_ptr<Resampler> resampler;
    if (!passThrough)
        resampler = std::make_unique<Resampler>(rate, clip.samples, maxSamples);

    std::vector<float> block(static_cast<std::size_t>(blockFrames) * channels);
    std::vector<float> mono(static_cast<std::size_t>(blockFrames));
    std::uint64_t read = 0;
    while (true) {
        if (stop.stop_requested())
            throw OrvaneError::cancelled();
        const sf_count_t got = sf_readf_float(file.get(), block.data(), blockFrames);
        if (got < 0 || sf_error(file.get()) != SF_ERR_NO_ERROR)
            throw AudioFileError(sf_error(file.get()), path);
        if (got == 0)
            break;
        const auto count = static_cast<std::size_t>(got);
        read += count;
        AudioDSP::clampToUnit(std::span<float>(block.data(), count * channels));
        if (passThrough) {
            if (clip.samples.size() + count > maxSamples)
                throw tooLong();
            clip.samples.insert(clip.samples.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(count));
            continue;
        }
        for (std::size_t frame = 0; frame < count; ++frame) {
            float sum = 0;
            for (std::size_t c = 0; c < channels; ++c)
                sum += block[frame * channels + c];
            mono[frame] = sum / static_cast<float>(channels);
        }
        resampler->push(mono.data(), count);
    }
    if (resampler) {
        resampler->finish();
        if (clip.samples.empty())
            throw formatError();
    }
    (void)read;
    clip.samples.shrink_to_fit();
    return clip;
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
