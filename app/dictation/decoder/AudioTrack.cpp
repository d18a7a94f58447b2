#include "app/dictation/decoder/AudioTrack.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvane {

using DecoderProtocol::Reason;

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
struct DictionaryFreer {
    void operator()(AVDictionary* dictionary) const { av_dict_free(&dictionary); }
};

// The demuxers allowed to read a file: those of the formats the application
// offers (WAV, RF64, Wave64, AU, MP3, ADTS AAC, FLAC, Ogg, AIFF, CAF, and
// MP4/M4A/MOV, Matroska/WebM and AVI for their sound). None of them opens
// other files; playlists, concatenation scripts, image sequences and session
// descriptions are refused, whatever the file is called.
constexpr const char* allowedFormats = "wav,w64,au,mp3,aac,flac,ogg,aiff,caf,mov,matroska,avi";

// Every audio decoder FFmpeg has, as a codec whitelist: what probing or
// decoding may open. A picture or video decoder never runs.
std::string audioDecoders()
{
    std::string names;
    void* iterator = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&iterator)) {
        if (codec->type != AVMEDIA_TYPE_AUDIO || !av_codec_is_decoder(codec))
            continue;
        if (!names.empty())
            names += ',';
        names += codec->name;
    }
    return names;
}

// A PCM packet larger than this goes to the decoder in pieces.
constexpr int pcmPieceBytes = 256 * 1024;

int readFile(void* opaque, std::uint8_t* buffer, int size)
{
    const int fd = *static_cast<const int*>(opaque);
    while (true) {
        const ssize_t got = ::read(fd, buffer, static_cast<std::size_t>(size));
        if (got > 0)
            return static_cast<int>(got);
        if (got == 0)
            return AVERROR_EOF;
        if (errno != EINTR)
            return AVERROR(errno);
    }
}

std::int64_t seekFile(void* opaque, std::int64_t offset, int whence)
{
    const int fd = *static_cast<const int*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat status {};
        return ::fstat(fd, &status) == 0 ? static_cast<std::int64_t>(status.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<std::int64_t>(at);
}

// Any demuxer's wish to open another file or address.
int refuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

[[noreturn]] void failWith(int code)
{
    if (code == AVERROR_STREAM_NOT_FOUND)
        throw DecodeFailure(Reason::noSound, code);
    if (code == AVERROR_DECODER_NOT_FOUND)
        throw DecodeFailure(Reason::unsupported, code);
    throw DecodeFailure(Reason::notAudio, code);
}

void check(int code)
{
    if (code < 0)
        failWith(code);
}

int chooseAudioStream(const AVFormatContext& format)
{
    int first = -1;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream* stream = format.streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        if (stream->disposition & AV_DISPOSITION_DEFAULT)
            return static_cast<int>(i);
        if (first < 0)
            first = static_cast<int>(i);
    }
    if (first < 0)
        failWith(AVERROR_STREAM_NOT_FOUND);
    return first;
}

bool sameLayout(const AVChannelLayout& a, const AVChannelLayout& b)
{
    return av_channel_layout_compare(&a, &b) == 0;
}

} // namespace

struct AudioTrack::State {
    int fd = -1;
    // Declared in the order they are made: the container goes before the
    // reader it reads through.
    std::unique_ptr<AVIOContext, IOFreer> io;
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecFreer> codec;
    std::unique_ptr<AVPacket, PacketFreer> packet;
    std::unique_ptr<AVPacket, PacketFreer> piece;
    std::unique_ptr<AVFrame, FrameFreer> frame;
    // The converter of frames in the form they came in.
    std::unique_ptr<SwrContext, SwrFreer> converter;
    AVSampleFormat converterFormat = AV_SAMPLE_FMT_NONE;
    AVChannelLayout converterLayout{};
    int stream = -1;
    int rate = 0;
    int channels = 0;
    std::optional<double> duration;
    bool splitsPackets = false;
    // The packet read last, and how much of it the decoder has taken.
    bool holdingPacket = false;
    int packetOffset = 0;
    // The container has ended; the decoder gives what it still holds.
    bool flushing = false;
    bool ended = false;
    // The frame being handed out, and how far.
    bool holdingFrame = false;
    int frameOffset = 0;
    std::vector<float> block;

    ~State() { av_channel_layout_uninit(&converterLayout); }

    void open(const std::string& name);
    bool receiveFrame();
    void feedDecoder();
    void convertPiece();
    void prepareConverter();
};

void AudioTrack::State::open(const std::string& name)
{
    av_log_set_level(AV_LOG_FATAL);
    constexpr int bufferSize = 32 * 1024;
    auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
    if (!buffer)
        check(AVERROR(ENOMEM));
    io.reset(avio_alloc_context(buffer, bufferSize, 0, &fd, readFile, nullptr, seekFile));
    if (!io) {
        av_free(buffer);
        check(AVERROR(ENOMEM));
    }
    AVFormatContext* opened = avformat_alloc_context();
    if (!opened)
        check(AVERROR(ENOMEM));
    opened->pb = io.get();
    opened->io_open = refuseOpen;
    const std::string decoders = audioDecoders();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", allowedFormats, 0);
    av_dict_set(&options, "codec_whitelist", decoders.c_str(), 0);
    // The name only helps to recognise the format by its extension.
    int code = avformat_open_input(&opened, name.c_str(), nullptr, &options);
    av_dict_free(&options);
    check(code); // the context is freed on failure
    format.reset(opened);

    // The audio stream is chosen from what the container's header says (the
    // one marked as the default, else the first), and everything else is
    // dropped before any stream is probed.
    stream = chooseAudioStream(*opened);
    for (unsigned i = 0; i < opened->nb_streams; ++i)
        opened->streams[i]->discard = static_cast<int>(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    check(avformat_find_stream_info(opened, nullptr));
    AVStream* chosen = opened->streams[stream];
    if (chosen->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
        failWith(AVERROR_STREAM_NOT_FOUND);
    const AVCodec* decoder = avcodec_find_decoder(chosen->codecpar->codec_id);
    if (!decoder || decoder->type != AVMEDIA_TYPE_AUDIO)
        failWith(AVERROR_DECODER_NOT_FOUND);

    codec.reset(avcodec_alloc_context3(decoder));
    if (!codec)
        check(AVERROR(ENOMEM));
    check(avcodec_parameters_to_context(codec.get(), chosen->codecpar));
    codec->thread_count = 1;
    AVDictionary* codecOptions = nullptr;
    av_dict_set(&codecOptions, "codec_whitelist", decoders.c_str(), 0);
    code = avcodec_open2(codec.get(), decoder, &codecOptions);
    av_dict_free(&codecOptions);
    check(code);
    rate = codec->sample_rate;
    channels = codec->ch_layout.nb_channels;
    if (rate <= 0 || channels <= 0)
        throw DecodeFailure(Reason::format);
    if (chosen->duration != AV_NOPTS_VALUE && chosen->duration > 0)
        duration = static_cast<double>(chosen->duration) * av_q2d(chosen->time_base);
    else if (opened->duration != AV_NOPTS_VALUE && opened->duration > 0)
        duration = static_cast<double>(opened->duration) / AV_TIME_BASE;
    // Plain PCM has no packet structure: any whole number of frames decodes
    // on its own.
    splitsPackets = av_get_exact_bits_per_sample(decoder->id) > 0 && chosen->codecpar->block_align > 0;

    packet.reset(av_packet_alloc());
    piece.reset(av_packet_alloc());
    frame.reset(av_frame_alloc());
    if (!packet || !piece || !frame)
        check(AVERROR(ENOMEM));
}

// Gives the decoder the next packet of the stream, or a piece of it, or
// tells it the stream has ended.
void AudioTrack::State::feedDecoder()
{
    AVCodecContext* decoding = codec.get();
    if (!holdingPacket) {
        const int read = av_read_frame(format.get(), packet.get());
        if (read == AVERROR_EOF) {
            avcodec_send_packet(decoding, nullptr);
            flushing = true;
            return;
        }
        check(read);
        if (packet->stream_index != stream) {
            av_packet_unref(packet.get());
            return;
        }
        holdingPacket = true;
        packetOffset = 0;
    }
    AVPacket* sending = packet.get();
    const int align = codec->block_align;
    if (splitsPackets && packet->size > pcmPieceBytes && align > 0) {
        const int pieceBytes = std::max(align, pcmPieceBytes / align * align);
        check(av_packet_ref(piece.get(), packet.get()));
        piece->data += packetOffset;
        piece->size = std::min(pieceBytes, packet->size - packetOffset);
        sending = piece.get();
    }
    const int sent = avcodec_send_packet(decoding, sending);
    const int sentBytes = sending->size;
    if (sending == piece.get())
        av_packet_unref(piece.get());
    // The decoder said it wanted input, then refused it: it would loop.
    if (sent == AVERROR(EAGAIN))
        throw DecodeFailure(Reason::format);
    packetOffset += sentBytes;
    if (sent < 0 || packetOffset >= packet->size) {
        av_packet_unref(packet.get());
        holdingPacket = false;
    }
    // A damaged packet is skipped, as players do; the rest is heard.
    if (sent < 0 && sent != AVERROR_INVALIDDATA)
        failWith(sent);
}

// Takes the decoder's next frame; false once everything has been decoded.
bool AudioTrack::State::receiveFrame()
{
    while (true) {
        const int received = avcodec_receive_frame(codec.get(), frame.get());
        if (received == 0) {
            if (frame->sample_rate != rate || frame->ch_layout.nb_channels != channels)
                throw DecodeFailure(Reason::format);
            if (frame->nb_samples <= 0) {
                av_frame_unref(frame.get());
                continue;
            }
            prepareConverter();
            holdingFrame = true;
            frameOffset = 0;
            return true;
        }
        if (received == AVERROR_EOF)
            return false;
        if (received != AVERROR(EAGAIN))
            failWith(received);
        if (flushing)
            return false;
        feedDecoder();
    }
}

// A converter for the frame's own sample form: one made for another form
// would read the frame's samples as what they are not.
void AudioTrack::State::prepareConverter()
{
    const auto form = static_cast<AVSampleFormat>(frame->format);
    if (converter && form == converterFormat && sameLayout(frame->ch_layout, converterLayout))
        return;
    converter.reset();
    av_channel_layout_uninit(&converterLayout);
    if (av_channel_layout_copy(&converterLayout, &frame->ch_layout) < 0)
        throw DecodeFailure(Reason::format);
    converterFormat = form;
    // Channels as they are, only the sample form changes.
    AVChannelLayout layout{};
    if (converterLayout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&layout, channels);
    else if (av_channel_layout_copy(&layout, &converterLayout) < 0)
        throw DecodeFailure(Reason::format);
    SwrContext* made = nullptr;
    const int code = swr_alloc_set_opts2(&made, &layout, AV_SAMPLE_FMT_FLT, rate, &layout, form, rate, 0, nullptr);
    av_channel_layout_uninit(&layout);
    converter.reset(made);
    if (code < 0 || swr_init(made) < 0) {
        converter.reset();
        throw DecodeFailure(Reason::format);
    }
}

// Converts the next piece of the frame being handed out into the block.
void AudioTrack::State::convertPiece()
{
    const int frames = std::min(pieceFrames, frame->nb_samples - frameOffset);
    const auto form = static_cast<AVSampleFormat>(frame->format);
    const int bytes = av_get_bytes_per_sample(form);
    std::vector<const std::uint8_t*> planes;
    if (av_sample_fmt_is_planar(form)) {
        for (int c = 0; c < channels; ++c)
            planes.push_back(frame->extended_data[c] + static_cast<std::ptrdiff_t>(frameOffset) * bytes);
    } else {
        planes.push_back(frame->extended_data[0] + static_cast<std::ptrdiff_t>(frameOffset) * bytes * channels);
    }
    block.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    auto* out = reinterpret_cast<std::uint8_t*>(block.data());
    const int made = swr_convert(converter.get(), &out, frames, planes.data(), frames);
    if (made < 0)
        throw DecodeFailure(Reason::format);
    block.resize(static_cast<std::size_t>(made) * static_cast<std::size_t>(channels));
    frameOffset += frames;
    if (frameOffset >= frame->nb_samples) {
        av_frame_unref(frame.get());
        holdingFrame = false;
    }
}

AudioTrack::AudioTrack(int fd, const std::string& name)
    : state_(std::make_unique<State>())
{
    state_->fd = fd;
    state_->open(name);
}

AudioTrack::~AudioTrack() = default;

int AudioTrack::rate() const
{
    return state_->rate;
}

int AudioTrack::channels() const
{
    return state_->channels;
}

std::optional<double> AudioTrack::duration() const
{
    return state_->duration;
}

std::span<float> AudioTrack::next()
{
    State& s = *state_;
    while (!s.ended) {
        if (!s.holdingFrame && !s.receiveFrame()) {
            s.ended = true;
            break;
        }
        s.convertPiece();
        if (!s.block.empty())
            return s.block;
    }
    return {};
}

} // namespace orvane
