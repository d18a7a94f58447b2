#include "app/dictation/decoder/AudioTrackDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#define ORVANE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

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
struct IOFreer {
    void operator()(AVIOContext* io) const
    {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

// The demuxers allowed to read a file: those of the formats the application
// offers (WAV, RF64, Wave64, AU, MP3, ADTS AAC, FLAC, Ogg, AIFF, CAF, and
// MP4/M4A/MOV, Matroska/WebM and AVI for their sound). None of them opens
// other files; playlists, concatenation scripts, image sequences and session
// descriptions are refused, whatever the file is called.
constexpr const char* allowedFormats = "wav,w64,au,mp3,aac,flac,ogg,aiff,caf,mov,matroska,avi";

// The file, read by FFmpeg through these callbacks and nothing else.
struct FileSource {
    int fd = -1;
    OrvaneAudioTrackStop stop{};

    FileSource() = default;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    ~FileSource()
    {
        if (fd >= 0)
            ::close(fd);
    }

    bool stopped() const { return stop.requested && stop.requested(stop.context) != 0; }
};

int readSource(void* opaque, std::uint8_t* buffer, int size)
{
    const auto& source = *static_cast<const FileSource*>(opaque);
    if (source.stopped())
        return AVERROR_EXIT;
    while (true) {
        const ssize_t got = ::read(source.fd, buffer, static_cast<std::size_t>(size));
        if (got > 0)
            return static_cast<int>(got);
        if (got == 0)
            return AVERROR_EOF;
        if (errno != EINTR)
            return AVERROR(errno);
    }
}

std::int64_t seekSource(void* opaque, std::int64_t offset, int whence)
{
    const auto& source = *static_cast<const FileSource*>(opaque);
    if (source.stopped())
        return AVERROR_EXIT;
    if (whence & AVSEEK_SIZE) {
        struct stat status {};
        return ::fstat(source.fd, &status) == 0 ? static_cast<std::int64_t>(status.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(source.fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<std::int64_t>(at);
}

int sourceStopped(void* opaque)
{
    return static_cast<const FileSource*>(opaque)->stopped() ? 1 : 0;
}

// Any demuxer's wish to open another file or address.
int refuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

void quietLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

} // namespace

// The file's audio track, opened for decoding: the container, the decoder
// and the converter of its samples to interleaved float at the same rate.
struct OrvaneAudioTrack {
    // Declared in the order they are made: the container goes before the
    // reader it reads through, the reader before the file.
    std::unique_ptr<FileSource> source;
    std::unique_ptr<AVIOContext, IOFreer> io;
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecFreer> codec;
    std::unique_ptr<SwrContext, SwrFreer> converter;
    std::unique_ptr<AVPacket, PacketFreer> packet;
    std::unique_ptr<AVFrame, FrameFreer> frame;
    int stream = -1;
    int rate = 0;
    int channels = 0;
    // The packet read last waits to be taken by the decoder.
    bool holdingPacket = false;
    // The container has ended; the decoder gives what it still holds.
    bool flushing = false;
    std::vector<float> block;
};

namespace {

// Opens the file itself: a regular file, never a pipe, device or socket
// that could keep the reader waiting.
int openSource(const char* path, OrvaneAudioTrack& track)
{
    track.source->fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (track.source->fd < 0)
        return AVERROR(errno);
    struct stat status {};
    if (::fstat(track.source->fd, &status) != 0)
        return AVERROR(errno);
    if (!S_ISREG(status.st_mode))
        return AVERROR_INVALIDDATA;
    constexpr int bufferSize = 32 * 1024;
    auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
    if (!buffer)
        return AVERROR(ENOMEM);
    track.io.reset(avio_alloc_context(buffer, bufferSize, 0, track.source.get(), readSource, nullptr, seekSource));
    if (!track.io) {
        av_free(buffer);
        return AVERROR(ENOMEM);
    }
    return 0;
}

int openTrack(const char* path, OrvaneAudioTrack& track, OrvaneAudioTrackInfo& info)
{
    int code = openSource(path, track);
    if (code != 0)
        return code;
    AVFormatContext* format = avformat_alloc_context();
    if (!format)
        return AVERROR(ENOMEM);
    format->pb = track.io.get();
    format->interrupt_callback = {sourceStopped, track.source.get()};
    format->io_open = refuseOpen;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", allowedFormats, 0);
    // The name only helps to recognise the format by its extension.
    code = avformat_open_input(&format, path, nullptr, &options);
    av_dict_free(&options);
    if (code < 0)
        return code; // the context is freed on failure
    track.format.reset(format);
    if ((code = avformat_find_stream_info(format, nullptr)) < 0)
        return code;
    const AVCodec* decoder = nullptr;
    track.stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (track.stream < 0)
        return track.stream;
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = static_cast<int>(i) == track.stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVStream* stream = format->streams[track.stream];

    track.codec.reset(avcodec_alloc_context3(decoder));
    if (!track.codec)
        return orvaneAudioTrackFormat;
    if ((code = avcodec_parameters_to_context(track.codec.get(), stream->codecpar)) < 0
        || (code = avcodec_open2(track.codec.get(), decoder, nullptr)) < 0)
        return code;
    AVCodecContext* codec = track.codec.get();
    track.rate = codec->sample_rate;
    track.channels = codec->ch_layout.nb_channels;
    if (track.rate <= 0 || track.channels <= 0)
        return orvaneAudioTrackFormat;
    info.rate = track.rate;
    info.channels = track.channels;
    info.duration = 0;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        info.duration = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        info.duration = static_cast<double>(format->duration) / AV_TIME_BASE;

    // Channels as they are, only the sample layout changes.
    AVChannelLayout layout{};
    if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&layout, track.channels);
    else if (av_channel_layout_copy(&layout, &codec->ch_layout) < 0)
        return orvaneAudioTrackFormat;
    SwrContext* converter = nullptr;
    code = swr_alloc_set_opts2(
        &converter, &layout, AV_SAMPLE_FMT_FLT, track.rate, &layout, codec->sample_fmt, track.rate, 0, nullptr);
    av_channel_layout_uninit(&layout);
    track.converter.reset(converter);
    if (code < 0 || swr_init(converter) < 0)
        return orvaneAudioTrackFormat;
    track.packet.reset(av_packet_alloc());
    track.frame.reset(av_frame_alloc());
    if (!track.packet || !track.frame)
        return orvaneAudioTrackFormat;
    return 0;
}

// Converts the decoder's frame into the track's block.
int convertFrame(OrvaneAudioTrack& track, const float** samples, int* frames)
{
    AVFrame* frame = track.frame.get();
    if (frame->sample_rate != track.rate || frame->ch_layout.nb_channels != track.channels) {
        av_frame_unref(frame);
        return orvaneAudioTrackFormat;
    }
    track.block.resize(static_cast<std::size_t>(frame->nb_samples) * static_cast<std::size_t>(track.channels));
    std::uint8_t* out = reinterpret_cast<std::uint8_t*>(track.block.data());
    const int made = swr_convert(track.converter.get(), &out, frame->nb_samples,
        const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
    av_frame_unref(frame);
    if (made < 0)
        return orvaneAudioTrackFormat;
    *samples = track.block.data();
    *frames = made;
    return 0;
}

} // namespace

ORVANE_EXPORT int orvane_audio_track_open(
    const char* path, OrvaneAudioTrackStop stop, OrvaneAudioTrack** track, OrvaneAudioTrackInfo* info)
{
    quietLibraries();
    *track = nullptr;
    auto opened = std::make_unique<OrvaneAudioTrack>();
    opened->source = std::make_unique<FileSource>();
    opened->source->stop = stop;
    const int code = openTrack(path, *opened, *info);
    if (code != 0)
        return opened->source->stopped() ? orvaneAudioTrackStopped : code;
    *track = opened.release();
    return 0;
}

namespace {

int readTrack(OrvaneAudioTrack* track, const float** samples, int* frames)
{
    *samples = nullptr;
    *frames = 0;
    AVCodecContext* codec = track->codec.get();
    while (true) {
        // A frame the decoder has ready goes out first.
        const int received = avcodec_receive_frame(codec, track->frame.get());
        if (received == 0)
            return convertFrame(*track, samples, frames);
        if (received == AVERROR_EOF)
            return orvaneAudioTrackEnd;
        if (received != AVERROR(EAGAIN))
            return received;
        if (track->flushing)
            return orvaneAudioTrackEnd;
        // The decoder wants more: the next packet of the track.
        if (!track->holdingPacket) {
            const int read = av_read_frame(track->format.get(), track->packet.get());
            if (read == AVERROR_EOF) {
                avcodec_send_packet(codec, nullptr);
                track->flushing = true;
                continue;
            }
            if (read < 0)
                return read;
            if (track->packet->stream_index != track->stream) {
                av_packet_unref(track->packet.get());
                continue;
            }
            track->holdingPacket = true;
        }
        const int sent = avcodec_send_packet(codec, track->packet.get());
        // The decoder said it wanted input, then refused it: it would loop.
        if (sent == AVERROR(EAGAIN))
            return orvaneAudioTrackFormat;
        av_packet_unref(track->packet.get());
        track->holdingPacket = false;
        // A damaged packet is skipped, as players do; the rest is heard.
        if (sent < 0 && sent != AVERROR_INVALIDDATA)
            return sent;
    }
}

} // namespace

ORVANE_EXPORT int orvane_audio_track_read(OrvaneAudioTrack* track, const float** samples, int* frames)
{
    const int code = readTrack(track, samples, frames);
    return code < 0 && track->source->stopped() ? orvaneAudioTrackStopped : code;
}

ORVANE_EXPORT void orvane_audio_track_close(OrvaneAudioTrack* track)
{
    delete track;
}

ORVANE_EXPORT void orvane_audio_track_error_text(int code, char* text, std::size_t size)
{
    if (size == 0)
        return;
    text[0] = '\0';
    av_strerror(code, text, size);
}
