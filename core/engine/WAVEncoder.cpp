/*
 * Converts between float samples and 16-bit mono PCM WAV bytes. Encoding writes a 44-byte header,
 * with its size and rate fields clamped to fit 32 bits, and then each sample quantised to two
 * little-endian bytes; header() and pcm() give those two halves separately. Decoding walks the
 * RIFF chunks from offset 12 and takes the format fields from a "fmt " chunk. It stops at the
 * first "data" chunk and keeps the first channel of each frame.
 */
#include "core/engine/WAVEncoder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace orvane::WAVEncoder {

namespace {

constexpr std::uint64_t maxSamples = 2'147'483'629; // 36 + 2 x samples must fit in 32 bits
constexpr double maxRate = 2'147'483'647;           // 2 x rate must fit in 32 bits

// Writes the low byte first whatever the host's byte order, as RIFF fields require.
void put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint16_t get16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t get32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
        | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool tagIs(const std::uint8_t* p, const char (&tag)[5])
{
    return std::memcmp(p, tag, 4) == 0;
}

// Scales -1...1 to -32767...32767 and truncates. So 0.5 gives 16383 and -2 gives -32767, while NaN
// fails `s < 1` and gives 32767.
std::int16_t quantise(float s)
{
    float v = s < 1.0f ? std::max(s, -1.0f) * 32767.0f : 32767.0f;
    return static_cast<std::int16_t>(v); // truncates toward zero
}

void writePcm(std::span<const float> samples, std::uint8_t* out)
{
    for (float s : samples) {
        // The unsigned cast keeps the two's-complement bits, so -1 is written as 0xFF 0xFF.
        auto v = static_cast<std::uint16_t>(quantise(s));
        out[0] = static_cast<std::uint8_t>(v);
        out[1] = static_cast<std::uint8_t>(v >> 8);
        out += 2;
    }
}

void writeHeader(std::uint64_t sampleCount, double sampleRate, std::uint8_t* h)
{
    const auto dataSize = static_cast<std::uint32_t>(std::min(sampleCount, maxSamples) * 2);
    // Infinite or NaN rates become 0 and fractions are cut: 44100.9 gives a rate of 44100 and a
    // byte rate of 88200.
    double rate = std::isfinite(sampleRate) ? std::clamp(std::trunc(sampleRate), 0.0, maxRate) : 0.0;
    const auto wholeRate = static_cast<std::uint32_t>(rate);
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + dataSize);
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, "fmt ", 4);
    put32(h + 16, 16);
    put16(h + 20, 1);
    put16(h + 22, 1);
    put32(h + 24, wholeRate);
    put32(h + 28, wholeRate * 2);
    put16(h + 32, 2);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, dataSize);
}

} // namespace

std::vector<std::uint8_t> header(std::uint64_t sampleCount, double sampleRate)
{
    std::vector<std::uint8_t> h(headerSize);
    writeHeader(sampleCount, sampleRate, h.data());
    return h;
}

std::vector<std::uint8_t> pcm(std::span<const float> samples)
{
    std::vector<std::uint8_t> out(samples.size() * 2);
    writePcm(samples, out.data());
    return out;
}

std::vector<std::uint8_t> encode(const AudioClip& clip)
{
    std::vector<std::uint8_t> out(headerSize + clip.samples.size() * 2);
    writeHeader(clip.samples.size(), clip.sampleRate, out.data());
    writePcm(clip.samples, out.data() + headerSize);
    return out;
}

std::optional<AudioClip> decode(std::span<const std::uint8_t> bytes)
{
    const std::uint64_t length = bytes.size();
    // A file of the header alone is a clip without samples, as encode writes it.
    if (length < headerSize || !tagIs(bytes.data(), "RIFF"))
        return std::nullopt;

    // These defaults apply when the data chunk comes before any "fmt " chunk.
    std::uint32_t channels = 1;
    double sampleRate = 16000;
    std::uint32_t bitsPerSample = 16;
    std::uint64_t position = 12;
    const std::uint8_t* b = bytes.data();

    for (;;) {
        // Running out of bytes before a "data" chunk leaves the file unreadable.
        if (position + 8 > length)
            return std::nullopt;
        const std::uint64_t size = get32(b + position + 4);
        if (tagIs(b + position, "fmt ")) {
            if (position + 24 > length) // the fields we read would lie past the end
                return std::nullopt;
            channels = get16(b + position + 10);
            sampleRate = get32(b + position + 12);
            bitsPerSample = get16(b + position + 22);
        } else if (tagIs(b + position, "data")) {
            break;
        }
        // Chunks are padded to an even length, so a 3-byte chunk moves the position by 12.
        position += 8 + size + (size % 2);
    }

    if (bitsPerSample != 16)
        return std::nullopt;
    const std::uint64_t begin = position + 8;
    // A data chunk that declares more bytes than remain is read only as far as the buffer goes.
    const std::uint64_t end = std::min(begin + get32(b + position + 4), length);
    const std::uint64_t byteCount = end - begin;
    // Zero channels counts as one. In stereo, 8 data bytes give 2 frames, read from offsets 0 and
    // 4.
    const std::uint64_t stride = std::max<std::uint32_t>(channels, 1);
    const std::uint64_t frames = (byteCount / 2) / stride;

    AudioClip clip;
    clip.sampleRate = sampleRate;
    clip.samples.resize(frames);
    const std::uint8_t* data = b + begin;
    // Mono on a little-endian host copies each sample directly. Dividing by 32767 maps -32768
    // slightly below -1.
    if (stride == 1 && std::endian::native == std::endian::little) {
        for (std::uint64_t i = 0; i < frames; ++i) {
            std::int16_t v;
            std::memcpy(&v, data + 2 * i, 2);
            clip.samples[i] = static_cast<float>(v) / 32767.0f;
        }
        return clip;
    }
    for (std::uint64_t i = 0; i < frames; ++i) {
        auto v = static_cast<std::int16_t>(get16(data + 2 * stride * i));
        clip.samples[i] = static_cast<float>(v) / 32767.0f;
    }
    return clip;
}

std::optional<AudioClip> decodeFile(const std::filesystem::path& file)
{
    std::error_code error;
    // The error_code overload returns false for a missing path instead of throwing.
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    try {
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // bad() catches a read that failed part way without throwing.
        if (in.bad())
            return std::nullopt;
        return decode(bytes);
    } catch (const std::ios_base::failure&) {
        return std::nullopt; // a read error part way
    }
}

} // namespace orvane::WAVEncoder
