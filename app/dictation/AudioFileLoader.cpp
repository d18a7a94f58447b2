#include "app/dictation/AudioFileLoader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}
#include <soxr.h>

#include <algorithm>
#include <cstdint>
#include <unistd.h>
#include <limits>
#include <mutex>
#include <vector>

#include "core/common/OrvaneError.h"
#include "core/engine/AudioDSP.h"

namespace orvane {

namespace {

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
    av_strerror(code_, text, sizeof text);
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

// ---- Decoding with FFmpeg ----

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct SwrFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

// The file's audio track, opened for decoding: the container, the decoder
// and the converter of its samples to interleaved float at the same rate.
struct AudioTrack {
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecFreer> codec;
    std::unique_ptr<SwrContext, SwrFreer> converter;
    int stream = -1;
    int rate = 0;
    int channels = 0;
    // Seconds, when the container knows them.
    std::optional<double> duration;
};

void quietLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

AudioTrack openTrack(const std::filesystem::path& path)
{
    quietLibraries();
    AudioTrack track;
    // Local files only: the "file:" prefix keeps a name with a colon a name,
    // and no container may lead the reader anywhere else.
    const std::string url = "file:" + std::filesystem::absolute(path).string();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* format = nullptr;
    int code = avformat_open_input(&format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (code < 0)
        throw AudioFileError(code, path);
    track.format.reset(format);
    if ((code = avformat_find_stream_info(format, nullptr)) < 0)
        throw AudioFileError(code, path);
    const AVCodec* decoder = nullptr;
    track.stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (track.stream < 0)
        throw AudioFileError(track.stream, path);
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = static_cast<int>(i) == track.stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVStream* stream = format->streams[track.stream];

    track.codec.reset(avcodec_alloc_context3(decoder));
    if (!track.codec)
        throw formatError();
    if ((code = avcodec_parameters_to_context(track.codec.get(), stream->codecpar)) < 0
        || (code = avcodec_open2(track.codec.get(), decoder, nullptr)) < 0)
        throw AudioFileError(code, path);
    AVCodecContext* codec = track.codec.get();
    track.rate = codec->sample_rate;
    track.channels = codec->ch_layout.nb_channels;
    if (track.rate <= 0 || track.channels <= 0)
        throw formatError();
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        track.duration = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        track.duration = static_cast<double>(format->duration) / AV_TIME_BASE;

    // Channels as they are, only the sample layout changes.
    AVChannelLayout layout{};
    if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&layout, track.channels);
    else if (av_channel_layout_copy(&layout, &codec->ch_layout) < 0)
        throw formatError();
    SwrContext* converter = nullptr;
    code = swr_alloc_set_opts2(
        &converter, &layout, AV_SAMPLE_FMT_FLT, track.rate, &layout, codec->sample_fmt, track.rate, 0, nullptr);
    av_channel_layout_uninit(&layout);
    track.converter.reset(converter);
    if (code < 0 || swr_init(converter) < 0)
        throw formatError();
    return track;
}

} // namespace

AudioClip load(const std::filesystem::path& path, std::stop_token stop, double maxSeconds)
{
    AudioTrack track = openTrack(path);
    const double rate = track.rate;
    const auto channels = static_cast<std::size_t>(track.channels);
    const double frames = track.duration.value_or(0) * rate;
    constexpr double capacityLimit = std::numeric_limits<std::uint32_t>::max();
    if (frames > capacityLimit || targetRate / rate * frames + 64 > capacityLimit)
        throw formatError();
    if (track.duration && *track.duration > maxSeconds)
        throw tooLong();

    ClipBuilder clip(rate, channels, static_cast<std::size_t>(targetRate / rate * frames) + 64, maxSeconds);
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!packet || !frame)
        throw formatError();
    std::vector<float> block;

    // Converts and hands on every frame the decoder has ready.
    auto drain = [&] {
        while (true) {
            const int code = avcodec_receive_frame(track.codec.get(), frame.get());
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
                return;
            if (code < 0)
                throw AudioFileError(code, path);
            if (frame->sample_rate != track.rate || frame->ch_layout.nb_channels != track.channels)
                throw formatError();
            block.resize(static_cast<std::size_t>(frame->nb_samples) * channels);
            std::uint8_t* out = reinterpret_cast<std::uint8_t*>(block.data());
            const int made = swr_convert(track.converter.get(), &out, frame->nb_samples,
                const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
            av_frame_unref(frame.get());
            if (made < 0)
                throw formatError();
            clip.push(block.data(), static_cast<std::size_t>(made));
        }
    };

    while (true) {
        if (stop.stop_requested())
            throw OrvaneError::cancelled();
        const int read = av_read_frame(track.format.get(), packet.get());
        if (read == AVERROR_EOF)
            break;
        if (read < 0)
            throw AudioFileError(read, path);
        if (packet->stream_index == track.stream) {
            int sent = avcodec_send_packet(track.codec.get(), packet.get());
            if (sent == AVERROR(EAGAIN)) {
                drain();
                sent = avcodec_send_packet(track.codec.get(), packet.get());
            }
            av_packet_unref(packet.get());
            // A damaged packet is skipped, as players do; the rest is heard.
            if (sent < 0 && sent != AVERROR_INVALIDDATA)
                throw AudioFileError(sent, path);
            drain();
        } else {
            av_packet_unref(packet.get());
        }
    }
    avcodec_send_packet(track.codec.get(), nullptr);
    drain();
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
