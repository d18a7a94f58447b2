/*
 * Tests the signal helpers and the WAV codec. AudioDSP covers RMS, meter levels, speech
 * thresholds, silence trimming and silence measurement, all on 320-sample frames except trailing
 * silence. WAVEncoder covers the 44-byte header, 16-bit PCM quantisation, encode/decode round
 * trips and a chunk-walking decoder. The decoder is also fed little-endian byte streams built by
 * hand, including odd, truncated and hostile layouts, and must return nothing rather than read
 * past the buffer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "core/engine/AudioDSP.h"
#include "core/engine/WAVEncoder.h"
#include "core/tests/support/TempFolder.h"

using namespace orvane;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The top byte is widened to uint32 before the shift; shifting a promoted int left by 24 overflows
// when that byte has its high bit set.
std::uint32_t read32(const Bytes& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// g++ 12 with optimisation reports a write past the end of the new buffer
// when a range is inserted into an empty vector, as riff() below does: a known
// false positive of its -Wstringop-overflow (the buffer is allocated for the
// four bytes it receives). Silenced here only; the warning stays an error
// everywhere else.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
// Copies exactly four characters and no terminator, as RIFF tags require.
void append(Bytes& b, const char* tag)
{
    b.insert(b.end(), tag, tag + 4);
}
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic pop
#endif
// Writes the low byte first, so the value is little-endian as in RIFF.
void append16(Bytes& b, std::uint16_t v)
{
    b.push_back(v & 0xff);
    b.push_back(v >> 8);
}
void append32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back((v >> (8 * i)) & 0xff);
}

// A WAV file built by hand, chunk by chunk.
Bytes riff()
{
    // The RIFF size field stays 0; the decoder walks chunks to the end of the buffer regardless,
    // as the bare-data case below shows.
    Bytes b;
    append(b, "RIFF");
    append32(b, 0);
    append(b, "WAVE");
    return b;
}

// Writes a 16-byte PCM (format 1) body. Byte rate and block align are derived: stereo 16-bit at
// 44100 Hz gives 176,400 bytes per second and 4 bytes per frame.
void fmtChunk(Bytes& b, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    append(b, "fmt ");
    append32(b, 16);
    append16(b, 1);
    append16(b, channels);
    append32(b, rate);
    append32(b, rate * channels * bits / 8);
    append16(b, channels * bits / 8);
    append16(b, bits);
}

// A step of 0.1 radian per sample gives a period of about 63 samples, so any clip longer than that
// holds both peaks of the given amplitude.
AudioClip sine(std::size_t count, float amplitude, double rate = 16000)
{
    AudioClip clip{std::vector<float>(count), rate};
    for (std::size_t i = 0; i < count; ++i)
        clip.samples[i] = amplitude * std::sin(static_cast<float>(i) * 0.1f);
    return clip;
}

} // namespace

TEST(AudioDSP, LevelsAndMeter)
{
    EXPECT_EQ(AudioDSP::rms({}), 0);
    const std::vector<float> half(100, 0.5f);
    EXPECT_FLOAT_EQ(AudioDSP::rms(half), 0.5f);
    EXPECT_EQ(AudioDSP::meterLevel(0), 0);
    EXPECT_EQ(AudioDSP::meterLevel(-1), 0);
    EXPECT_EQ(AudioDSP::meterLevel(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_FLOAT_EQ(AudioDSP::meterLevel(1), 1);
    // These points fit a linear scale from −50 dB to 0 dB: 0.1 is −20 dB, giving (−20 + 50) / 50 =
    // 0.6, and 0.001 is −60 dB, which clamps to 0.
    EXPECT_NEAR(AudioDSP::meterLevel(0.1f), 0.6f, 1e-6);
    EXPECT_EQ(AudioDSP::meterLevel(0.001f), 0);
    EXPECT_EQ(AudioDSP::meterLevel(4), 1);
}

TEST(AudioDSP, SpeechThreshold)
{
    EXPECT_FLOAT_EQ(AudioDSP::speechThreshold({}, 320), 0.01f);
    const std::vector<float> zeros(3200, 0);
    // Silence gives a floor of 0.004, while frames at 0.1 give 0.3, three times their level.
    // Without samples or without a frame size, the default of 0.01 comes back.
    EXPECT_FLOAT_EQ(AudioDSP::speechThreshold(zeros, 320), 0.004f);
    const std::vector<float> loud(3200, 0.1f);
    EXPECT_FLOAT_EQ(AudioDSP::speechThreshold(loud, 320), 0.3f);
    EXPECT_FLOAT_EQ(AudioDSP::speechThreshold(loud, 0), 0.01f); // no frames to measure
}

TEST(AudioDSP, TrimSilenceKeepsSpeechWithItsMargin)
{
    AudioClip clip{std::vector<float>(16000, 0), 16000};
    // With 320-sample frames, 6400 / 320 = 20 and 9600 / 320 = 30. A margin of 0.1 s is 1600
    // samples, so input 4800..11200 is kept and output index 1600 is input 6400.
    for (std::size_t i = 6400; i < 9600; ++i) // frames 20..29 voiced
        clip.samples[i] = 0.5f;
    auto trimmed = AudioDSP::trimSilence(clip, 0.1); // margin 1600
    EXPECT_EQ(trimmed.samples.size(), (9600u + 1600) - (6400 - 1600));
    EXPECT_EQ(trimmed.samples[1600], 0.5f);
    EXPECT_EQ(trimmed.samples[1599], 0.0f);
    EXPECT_EQ(trimmed.sampleRate, 16000);

    // A one-second margin is 16,000 samples, clamped at both ends to the whole clip.
    auto clipped = AudioDSP::trimSilence(clip, 1.0); // margin past both ends
    EXPECT_EQ(clipped.samples.size(), 16000u);
}

TEST(AudioDSP, TrimSilenceAtTheClipsEdges)
{
    struct Case {
        std::size_t count;
        std::size_t voicedBegin, voicedEnd; // samples set to 0.5
        double margin;
        std::size_t keptBegin, keptEnd; // expected range of the input kept
        const char* what;
    };
    // Worked ranges: a 0.25 s margin is 4000 samples, so voiced 0..320 keeps 0..4320. The
    // 100-sample last frame of a 16,100-sample clip counts as a frame, and one loud sample keeps
    // its whole frame. A margin of 0.01 s is 160 samples, before frame 15680..16000. With 1281
    // samples, one sample beyond four frames is enough to allow trimming. Negative margins and
    // margins under one sample both act as zero.
    const std::vector<Case> cases = {
        {16000, 0, 320, 0.25, 0, 4320, "speech in the first frame"},
        {16100, 16000, 16100, 0.25, 12000, 16100, "speech only in the short last frame"},
        {16100, 16050, 16051, 0.0, 16000, 16100, "one loud sample: its whole frame"},
        {16000, 15999, 16000, 0.01, 15520, 16000, "the last sample, a margin of 160"},
        {1281, 640, 960, 0.0, 640, 960, "one sample above four frames"},
        {16000, 640, 960, -1.0, 640, 960, "a negative margin keeps the voiced frames"},
        {16000, 640, 960, 0.00001, 640, 960, "a margin under one sample"},
    };
    for (const auto& c : cases) {
        AudioClip clip{std::vector<float>(c.count, 0), 16000};
        for (std::size_t i = c.voicedBegin; i < c.voicedEnd; ++i)
            clip.samples[i] = 0.5f + static_cast<float>(i) * 1e-7f; // samples tell where they came from
        auto trimmed = AudioDSP::trimSilence(clip, c.margin);
        EXPECT_EQ(trimmed.samples,
            std::vector<float>(clip.samples.begin() + static_cast<std::ptrdiff_t>(c.keptBegin),
                clip.samples.begin() + static_cast<std::ptrdiff_t>(c.keptEnd)))
            << c.what;
        EXPECT_EQ(trimmed.sampleRate, 16000) << c.what;
    }
}

TEST(AudioDSP, TrimSilenceNeverEmptiesOrDividesByZero)
{
    // Each case must come back at full length. 1280 samples is exactly four frames, the most that
    // is never trimmed. At 40 Hz a 20 ms frame is under one sample, so a frame size would round to
    // zero.
    const std::vector<std::pair<AudioClip, std::string>> unchanged = {
        {sine(1280, 0.5f), "four frames or fewer"},
        {AudioClip{std::vector<float>(16000, 0), 16000}, "no voiced frame"},
        {AudioClip{std::vector<float>(16000, 0.5f), 0}, "stored rate of zero"},
        {AudioClip{std::vector<float>(16000, 0.5f), 40}, "rate too small for a frame"},
        {AudioClip{std::vector<float>(16000, 0.5f), -16000}, "negative rate"},
        {AudioClip{std::vector<float>(16000, 0.5f), std::numeric_limits<double>::quiet_NaN()}, "rate not a number"},
        {AudioClip{{}, 16000}, "empty"},
    };
    for (const auto& [clip, what] : unchanged)
        EXPECT_EQ(AudioDSP::trimSilence(clip, 0.25).samples.size(), clip.samples.size()) << what;
}

TEST(AudioDSP, IsSilent)
{
    EXPECT_TRUE(AudioDSP::isSilent(AudioClip{{}, 16000}));
    // Constant 0.009 counts as silent. A lone 0.5 spike in 100,000 samples has RMS 0.5 / √100000 ≈
    // 0.0016, while a 0.3 sine has RMS about 0.21.
    EXPECT_TRUE(AudioDSP::isSilent(AudioClip{std::vector<float>(100, 0.009f), 16000}));
    AudioClip spike{std::vector<float>(100000, 0), 16000};
    spike.samples[0] = 0.5f; // RMS about 0.0016
    EXPECT_TRUE(AudioDSP::isSilent(spike));
    EXPECT_FALSE(AudioDSP::isSilent(sine(16000, 0.3f)));
}

TEST(AudioDSP, TrailingSilenceCountsWholeFramesFromTheEnd)
{
    // Frames here are 800 samples: 799 holds none. 16,480 samples hold 20 whole frames, exactly
    // 1.0 s, and 8000 quiet samples hold 10 frames, 0.5 s. At 10 Hz an 800-sample-long 50 ms frame
    // is half a sample, so nothing is counted.
    EXPECT_EQ(AudioDSP::trailingSilence(std::vector<float>(799, 0), 16000, 0.01f), 0);
    EXPECT_DOUBLE_EQ(AudioDSP::trailingSilence(std::vector<float>(16480, 0), 16000, 0.01f), 1.0);
    std::vector<float> speechThenQuiet(16000, 0);
    std::fill(speechThenQuiet.begin(), speechThenQuiet.begin() + 8000, 0.5f);
    EXPECT_DOUBLE_EQ(AudioDSP::trailingSilence(speechThenQuiet, 16000, 0.01f), 0.5);
    EXPECT_EQ(AudioDSP::trailingSilence(std::vector<float>(1000, 0), 10, 0.01f), 0); // no frame at 10 Hz
}

TEST(WAVEncoder, HeaderIsExactly44BytesAsSpecified)
{
    // The rate is truncated, not rounded (16000.7 gives 16000). 1000 mono 16-bit samples give 2000
    // data bytes, and the RIFF size is 36 plus that.
    auto h = WAVEncoder::header(1000, 16000.7);
    ASSERT_EQ(h.size(), 44u);
    EXPECT_EQ(std::memcmp(h.data(), "RIFF", 4), 0);
    EXPECT_EQ(read32(h, 4), 36u + 2000);
    EXPECT_EQ(std::memcmp(h.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(read32(h, 16), 16u);
    EXPECT_EQ(h[20], 1);
    EXPECT_EQ(h[22], 1);
    EXPECT_EQ(read32(h, 24), 16000u);
    EXPECT_EQ(read32(h, 28), 32000u);
    EXPECT_EQ(h[32], 2);
    EXPECT_EQ(h[34], 16);
    EXPECT_EQ(std::memcmp(h.data() + 36, "data", 4), 0);
    EXPECT_EQ(read32(h, 40), 2000u);

    // A NaN rate is written as 0.
    auto odd = WAVEncoder::header(10, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(read32(odd, 24), 0u);
    // 5×10^9 samples need 10^10 bytes, more than 32 bits can hold. The data size is capped so that
    // the RIFF size, 36 plus the even data size, ends at 0xFFFFFFFE. The rate clamps to INT32_MAX.
    auto huge = WAVEncoder::header(5'000'000'000ull, 1e12);
    EXPECT_EQ(read32(huge, 4), 0xFFFFFFFFu - 1); // 36 + 2 x 2,147,483,629
    EXPECT_EQ(read32(huge, 24), 2147483647u);
}

TEST(WAVEncoder, PcmQuantisation)
{
    // Out-of-range values clamp to ±32767, symmetric and never −32768, and NaN becomes 32767. 0.5
    // × 32767 = 16383.5 is truncated to 16383.
    const std::vector<float> samples{1.5f, -1.5f, std::numeric_limits<float>::quiet_NaN(), 0.5f, -1.0f, 0.0f};
    auto bytes = WAVEncoder::pcm(samples);
    ASSERT_EQ(bytes.size(), 12u);
    auto at = [&](int i) { return static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
    EXPECT_EQ(at(0), 32767);
    EXPECT_EQ(at(1), -32767);
    EXPECT_EQ(at(2), 32767);
    EXPECT_EQ(at(3), 16383);
    EXPECT_EQ(at(4), -32767);
    EXPECT_EQ(at(5), 0);
}

TEST(WAVEncoder, EncodeThenDecodeRoundTrips)
{
    // The fractional rate 22050.9 comes back as 22050. Each sample may differ by one quantisation
    // step, 1/32767.
    auto clip = sine(4801, 0.8f, 22050.9);
    auto decoded = WAVEncoder::decode(WAVEncoder::encode(clip));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->sampleRate, 22050);
    ASSERT_EQ(decoded->samples.size(), clip.samples.size());
    for (std::size_t i = 0; i < clip.samples.size(); ++i)
        ASSERT_NEAR(decoded->samples[i], clip.samples[i], 1.0 / 32767) << i;

    // What is written reads back, a clip without samples too.
    auto empty = WAVEncoder::encode(AudioClip{{}, 16000});
    EXPECT_EQ(empty.size(), 44u);
    auto decodedEmpty = WAVEncoder::decode(empty);
    ASSERT_TRUE(decodedEmpty);
    EXPECT_EQ(decodedEmpty->sampleRate, 16000);
    EXPECT_TRUE(decodedEmpty->samples.empty());
    // A header whose samples never arrived reads like any truncated data: as far as it goes.
    const auto written = WAVEncoder::encode(clip);
    // The first 44 bytes end at the data chunk header, whose size claims samples that are absent;
    // decode still succeeds with none.
    auto headerOnly = WAVEncoder::decode(std::span(written).first(44));
    ASSERT_TRUE(headerOnly);
    EXPECT_TRUE(headerOnly->samples.empty());
}

TEST(WAVEncoder, DecodeFollowsTheChunks)
{
    // Stereo 16-bit at 44.1 kHz with an odd-sized chunk (and its pad byte) before the data.
    Bytes stereo = riff();
    fmtChunk(stereo, 2, 44100, 16);
    // The LIST body has an odd size of 3, so a pad byte follows it. The decoder must skip that
    // byte to find the data tag.
    append(stereo, "LIST");
    append32(stereo, 3);
    stereo.insert(stereo.end(), {'a', 'b', 'c', 0});
    append(stereo, "data");
    append32(stereo, 8);
    append16(stereo, 32767);
    append16(stereo, 0);
    append16(stereo, static_cast<std::uint16_t>(-32767));
    append16(stereo, 0);
    auto left = WAVEncoder::decode(stereo);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->sampleRate, 44100);
    // Of each stereo frame only the first channel is kept: 32767 and −32767 become 1.0 and −1.0,
    // while the zeros in the second channel are dropped.
    EXPECT_EQ(left->samples, (std::vector<float>{1.0f, -1.0f}));

    // Data without a fmt chunk: defaults; a data chunk claiming more than is there is read to the end.
    Bytes bare = riff();
    append(bare, "data");
    append32(bare, 1000);
    for (std::uint16_t i = 0; i < 20; ++i)
        append16(bare, i);
    bare.push_back(7); // a stray odd byte
    auto truncated = WAVEncoder::decode(bare);
    ASSERT_TRUE(truncated);
    EXPECT_EQ(truncated->sampleRate, 16000);
    EXPECT_EQ(truncated->samples.size(), 20u);

    Bytes bits24 = riff();
    fmtChunk(bits24, 1, 16000, 24);
    append(bits24, "data");
    append32(bits24, 6);
    bits24.insert(bits24.end(), 6, 0);
    // Only 16-bit samples are accepted, so a 24-bit fmt yields no clip.
    EXPECT_FALSE(WAVEncoder::decode(bits24));
}

TEST(WAVEncoder, DamagedAndHostileFilesAreAbsentNeverOutOfBounds)
{
    const Bytes valid = WAVEncoder::encode(sine(100, 0.5f));
    std::vector<std::pair<Bytes, std::string>> cases;
    cases.push_back({Bytes(valid.begin(), valid.begin() + 43), "header cut short"});
    cases.push_back({Bytes(valid.begin(), valid.begin() + 20), "truncated header"});
    cases.push_back({{}, "empty"});
    Bytes notRiff = valid;
    std::memcpy(notRiff.data(), "RIFX", 4);
    cases.push_back({notRiff, "not RIFF"});
    Bytes nonAscii = valid;
    nonAscii[0] = 0xD0;
    cases.push_back({nonAscii, "non-ASCII tag"});

    // A chunk whose size runs past the end, and sizes near 2^32: the walk stops, never wraps.
    for (std::uint32_t size : {1000u, 0xFFFFFFF0u, 0xFFFFFFFFu}) {
        Bytes b = riff();
        append(b, "junk");
        append32(b, size);
        b.insert(b.end(), 40, 1);
        cases.push_back({b, "chunk size " + std::to_string(size)});
    }
    // "fmt " whose fields would lie past the end of the buffer.
    Bytes shortFmt = riff();
    append(shortFmt, "JUNK");
    append32(shortFmt, 20);
    shortFmt.insert(shortFmt.end(), 20, 0);
    append(shortFmt, "fmt ");
    append32(shortFmt, 16);
    append16(shortFmt, 1);
    append16(shortFmt, 1);
    cases.push_back({shortFmt, "fmt fields past the end"});
    // Only unknown chunks: the walk reaches the end.
    Bytes noData = riff();
    for (int i = 0; i < 10; ++i) {
        append(noData, "abcd");
        append32(noData, 1);
        noData.insert(noData.end(), {0, 0});
    }
    cases.push_back({noData, "no data chunk"});

    for (const auto& [bytes, what] : cases)
        EXPECT_FALSE(WAVEncoder::decode(bytes)) << what;

    // Zero channels read as one; a stored rate of 0 is kept, and trimming leaves such a clip alone.
    Bytes zero = riff();
    fmtChunk(zero, 0, 0, 16);
    append(zero, "data");
    append32(zero, 4);
    append16(zero, 1);
    append16(zero, 2);
    auto z = WAVEncoder::decode(zero);
    ASSERT_TRUE(z);
    EXPECT_EQ(z->samples.size(), 2u);
    EXPECT_EQ(z->sampleRate, 0);
    EXPECT_EQ(AudioDSP::trimSilence(*z, 0.25).samples.size(), 2u);
}

TEST(WAVEncoder, DecodeFileReadsAWholeFileAndRefusesWhatItCannotRead)
{
    orvane::test::TempFolder folder;
    // Only the samples are set; the rate is whatever AudioClip defaults to.
    AudioClip clip;
    clip.samples.assign(800, 0.25f);
    const auto bytes = WAVEncoder::encode(clip);
    std::ofstream(folder / "good.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::ofstream(folder / "text.wav") << "not a recording";
    const auto read = WAVEncoder::decodeFile(folder / "good.wav");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->samples.size(), 800u);
    EXPECT_EQ(WAVEncoder::decodeFile(folder / "text.wav"), std::nullopt);
    EXPECT_EQ(WAVEncoder::decodeFile(folder / "missing.wav"), std::nullopt);
    // A folder, a missing file and a text file all give nullopt instead of an error.
    EXPECT_EQ(WAVEncoder::decodeFile(folder.path()), std::nullopt); // a folder
}
