#include <gtest/gtest.h>

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/dictation/AudioFileLoader.h"
#include "core/engine/AudioFileTypes.h"
#include "core/common/OrvaneError.h"
#include "core/tests/support/TempFolder.h"

namespace orvane {
namespace {

// Writes interleaved float frames as a 16-bit PCM WAV file.
void writeWav(const std::filesystem::path& path, int rate, int channels, const std::vector<float>& interleaved)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / channels));
    sf_close(file);
}

std::vector<float> sine(int rate, int channels, double seconds, double hz)
{
    const auto frames = static_cast<std::size_t>(rate * seconds);
    std::vector<float> out(frames * channels);
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[i * channels + c] = static_cast<float>(0.5 * std::sin(2 * M_PI * hz * double(i) / rate));
    return out;
}

OrvaneError::Case caseOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const OrvaneError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no OrvaneError thrown";
    return OrvaneError::Case::cancelled;
}

TEST(AudioFileLoading, Mono16kHzFileIsTakenAsItIs)
{
    test::TempFolder folder;
    const auto path = folder / "mono.wav";
    std::vector<float> samples = {0.0f, 0.25f, -0.5f, 0.75f, -1.0f, 0.125f};
    writeWav(path, 16000, 1, samples);
    const AudioClip clip = AudioFileLoading::load(path);
    EXPECT_EQ(clip.sampleRate, 16000);
    EXPECT_EQ(clip.samples, samples);
}

TEST(AudioFileLoading, StereoAt48kHzIsMixedDownAndResampled)
{
    test::TempFolder folder;
    const auto path = folder / "stereo.wav";
    const auto frames = sine(48000, 2, 1.5, 440);
    writeWav(path, 48000, 2, frames);
    const AudioClip clip = AudioFileLoading::load(path);
    EXPECT_EQ(clip.sampleRate, 16000);
    EXPECT_NEAR(double(clip.samples.size()), 24000.0, 64.0);
    float peak = 0;
    for (float s : clip.samples)
        peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(peak, 0.5f, 0.05f);
}

TEST(AudioFileLoading, OppositeChannelsMixToSilence)
{
    test::TempFolder folder;
    const auto path = folder / "opposite.wav";
    auto frames = sine(16000, 2, 0.5, 300);
    for (std::size_t i = 1; i < frames.size(); i += 2)
        frames[i] = -frames[i - 1];
    writeWav(path, 16000, 2, frames);
    const AudioClip clip = AudioFileLoading::load(path);
    ASSERT_FALSE(clip.samples.empty());
    for (float s : clip.samples)
        ASSERT_NEAR(s, 0.0f, 1e-4f);
}

TEST(AudioFileLoading, NonFiniteSamplesBecomeSilence)
{
    test::TempFolder folder;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // As it is: each bad sample is silence, the others are kept.
    const auto mono = folder / "mono.wav";
    writeWav(mono, 16000, 1, {0.25f, nan, -0.5f, inf, -inf, 0.125f});
    EXPECT_EQ(AudioFileLoading::load(mono).samples, (std::vector<float>{0.25f, 0, -0.5f, 0, 0, 0.125f}));
    // Mixed down and resampled: nothing spreads to the samples around them.
    auto frames = sine(44100, 2, 1.0, 440);
    for (std::size_t i = 20000; i < 20100; ++i)
        frames[i] = i % 2 ? nan : inf;
    const auto stereo = folder / "stereo.wav";
    writeWav(stereo, 44100, 2, frames);
    const AudioClip clip = AudioFileLoading::load(stereo);
    ASSERT_FALSE(clip.samples.empty());
    float peak = 0;
    for (float s : clip.samples) {
        ASSERT_TRUE(std::isfinite(s));
        peak = std::max(peak, std::fabs(s));
    }
    EXPECT_NEAR(peak, 0.5f, 0.05f);
}

// Runs the ffmpeg program quietly with these arguments; whether it made the file.
bool ffmpeg(const std::string& arguments, const std::filesystem::path& out)
{
    const std::string command
        = std::string(ORVANE_FFMPEG) + " -nostdin -loglevel error -y " + arguments + " '" + out.string() + "'";
    return std::system(command.c_str()) == 0 && std::filesystem::file_size(out) > 0;
}

// The share of a clip's energy at one frequency (Goertzel): near 1 for a
// pure tone of that frequency, near 0 for anything else.
double shareAt(const std::vector<float>& samples, double hz, double rate)
{
    const double coefficient = 2 * std::cos(2 * M_PI * hz / rate);
    double previous = 0;
    double beforePrevious = 0;
    double energy = 0;
    for (float s : samples) {
        const double current = s + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
        energy += double(s) * s;
    }
    const double power
        = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    return energy > 0 ? power / (double(samples.size()) / 2 * energy) : 0;
}

// How the ffmpeg program makes a file of each offered kind: `seconds` of a
// 440 Hz tone at 48 kHz in stereo, as each format and codec stores it (the
// videos with a picture beside it).
struct FormatCase {
    std::string file;
    std::string arguments;
};

std::vector<FormatCase> offeredFormats(double seconds)
{
    const std::string duration = std::to_string(seconds);
    const std::string tone = "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + duration + " -ac 2";
    const std::string picture = "-f lavfi -i color=c=blue:size=64x48:rate=10:duration=" + duration;
    return {
        {"a.wav", tone + " -c:a pcm_s24le"},
        {"a.wave", tone + " -f wav -c:a pcm_s16le"},
        {"a.mp3", tone + " -c:a libmp3lame"},
        {"a.m4a", tone + " -c:a aac"},
        {"a.aac", tone + " -c:a aac"},
        {"a.flac", tone + " -c:a flac"},
        {"a.ogg", tone + " -c:a libvorbis"},
        {"a.oga", tone + " -c:a flac"},
        {"a.opus", tone + " -c:a libopus"},
        {"a.aif", tone + " -f aiff"},
        {"a.aiff", tone},
        {"a.aifc", tone + " -f aiff -c:a pcm_s16be"},
        {"a.caf", tone + " -c:a alac"},
        {"a.au", tone},
        {"a.snd", tone + " -f au"},
        {"a.w64", tone},
        {"a.rf64", tone + " -f wav -rf64 always"},
        {"a.mp4", picture + " " + tone + " -c:v mpeg4 -c:a aac -shortest"},
        {"a.m4v", picture + " " + tone + " -f mp4 -c:v mpeg4 -c:a aac -shortest"},
        {"a.mov", picture + " " + tone + " -c:v mpeg4 -c:a pcm_s16le -shortest"},
        {"a.mkv", picture + " " + tone + " -c:v mpeg4 -c:a libopus -shortest"},
        {"a.webm", picture + " " + tone + " -c:v libvpx -c:a libvorbis -shortest"},
        {"a.avi", picture + " " + tone + " -c:v mpeg4 -c:a libmp3lame -shortest"},
    };
}

TEST(AudioFileLoading, EveryOfferedFormatIsReadAsItsSound)
{
    test::TempFolder folder;
    const std::vector<FormatCase> cases = offeredFormats(1.5);
    std::set<std::string> covered;
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.file);
        const auto path = folder / c.file;
        ASSERT_TRUE(ffmpeg(c.arguments, path)) << c.arguments;
        covered.insert(path.extension().string().substr(1));
        const AudioClip clip = AudioFileLoading::load(path);
        EXPECT_EQ(clip.sampleRate, 16000);
        // Encoders pad a little at either end.
        EXPECT_NEAR(clip.duration(), 1.5, 0.1);
        float peak = 0;
        for (float s : clip.samples)
            peak = std::max(peak, std::fabs(s));
        // The generator's 1/8 of full scale, spread over two channels at -3 dB each.
        EXPECT_NEAR(peak, 0.125f / std::sqrt(2.0f), 0.015f) << "both channels taken alike";
        EXPECT_GT(shareAt(clip.samples, 440, 16000), 0.8) << "the tone itself";
    }
    const auto& offered = AudioFileTypes::extensions();
    EXPECT_EQ(covered, std::set<std::string>(offered.begin(), offered.end())) << "every extension offered is read";
}

// Every sample of a loaded clip is finite and within -1...1.
void expectFullScale(const AudioClip& clip, const std::string& what)
{
    ASSERT_FALSE(clip.samples.empty()) << what;
    for (std::size_t i = 0; i < clip.samples.size(); ++i)
        ASSERT_TRUE(std::isfinite(clip.samples[i]) && std::fabs(clip.samples[i]) <= 1.0f)
            << what << " sample " << i << ": " << clip.samples[i];
}

// Finite samples far beyond full scale (a float file is free to hold them)
// reach neither the mix-down nor the resampler as they are: they are taken
// as full scale, and nothing they give is NaN or infinite.
TEST(AudioFileLoading, HugeFiniteSamplesAreTakenAsFullScale)
{
    test::TempFolder folder;
    const float most = std::numeric_limits<float>::max();
    struct Case {
        const char* what;
        int rate;
        int channels;
        std::vector<float> pattern; // repeated for a second
    };
    const std::vector<Case> cases = {
        {"8 kHz mono, ±3e38", 8000, 1, {3e38f, -3e38f}},
        {"16 kHz stereo, both 3e38", 16000, 2, {3e38f, 3e38f}},
        {"16 kHz mono, ±3e38", 16000, 1, {3e38f, -3e38f, 0.5f}},
        {"44.1 kHz stereo, the largest floats", 44100, 2, {most, most, -most, -most, most, -most}},
        {"48 kHz, three channels, huge and small", 48000, 3, {1e30f, 2.0f, -1e20f, 0.25f, 3e38f, -3e38f}},
    };
    for (const Case& c : cases) {
        std::vector<float> frames;
        while (frames.size() < static_cast<std::size_t>(c.rate * c.channels))
            frames.insert(frames.end(), c.pattern.begin(), c.pattern.end());
        const auto path = folder / "huge.wav";
        writeWav(path, c.rate, c.channels, frames);
        const AudioClip clip = AudioFileLoading::load(path);
        expectFullScale(clip, c.what);
        EXPECT_NEAR(double(clip.samples.size()), 16000.0, 64.0) << c.what;
    }
    // As it is: each sample at its bound, the others kept.
    const auto mono = folder / "mono.wav";
    writeWav(mono, 16000, 1, {3e38f, -3e38f, 0.5f, 1.5f, -1.0f});
    EXPECT_EQ(AudioFileLoading::load(mono).samples, (std::vector<float>{1, -1, 0.5f, 1, -1}));
}

// Seeded random float files of any rate and channel count, their samples
// drawn from the extremes (the largest floats, NaN, infinities, tiny and
// ordinary values), load to clips of finite samples within -1...1.
TEST(AudioFileLoading, RandomExtremeFloatFilesLoadToFullScaleClips)
{
    test::TempFolder folder;
    const float values[] = {3e38f, -3e38f, std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min(), 1e-30f, 0.0f, 1.0f, -1.0f,
        1e10f, -65536.0f};
    const int rates[] = {8000, 11025, 16000, 22050, 44100, 48000, 96000};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        const int rate = rates[random() % std::size(rates)];
        const int channels = 1 + static_cast<int>(random() % 3);
        const std::size_t frameCount = 200 + random() % 6000;
        std::vector<float> frames(frameCount * static_cast<std::size_t>(channels));
        std::uniform_real_distribution<float> ordinary(-2.0f, 2.0f);
        for (float& sample : frames)
            sample = random() % 2 ? values[random() % std::size(values)] : ordinary(random);
        const auto path = folder / "random.wav";
        writeWav(path, rate, channels, frames);
        const std::string what = "seed " + std::to_string(seed) + ", " + std::to_string(rate) + " Hz × "
            + std::to_string(channels) + ", " + std::to_string(frameCount) + " frames";
        expectFullScale(AudioFileLoading::load(path), what);
    }
}

TEST(AudioFileLoading, FilesThatAreNotAudioFailWithTheReadersError)
{
    test::TempFolder folder;
    const auto text = folder / "notes.wav";
    std::ofstream(text) << "это не звук, а текст с расширением wav\n";
    const auto silentVideo = folder / "экран.mp4";
    ASSERT_TRUE(ffmpeg("-f lavfi -i color=c=red:size=64x48:rate=10:duration=1 -c:v mpeg4", silentVideo));
    const auto locked = folder / "locked.m4a";
    ASSERT_TRUE(ffmpeg("-f lavfi -i sine=duration=0.5 -c:a aac", locked));
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    const bool canLock = ::access(locked.c_str(), R_OK) != 0; // not as root
    const std::vector<std::pair<std::filesystem::path, std::string>> cases{
        {text, "«notes.wav» — не аудиофайл или файл повреждён"},
        {folder / "missing.wav", "«missing.wav» не найден"},
        {silentVideo, "в «экран.mp4» нет звука"},
        {locked, "нет прав на чтение «locked.m4a»"},
    };
    for (const auto& [path, message] : cases) {
        if (path == locked && !canLock)
            continue;
        try {
            AudioFileLoading::load(path);
            ADD_FAILURE() << path;
        } catch (const AudioFileError& e) {
            EXPECT_EQ(e.logDescription().rfind("ffmpeg#", 0), 0u) << e.logDescription();
            // The user's text names the file and says what is wrong with it,
            // once: the controller puts it after "Не удалось открыть файл: ".
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

TEST(AudioFileLoading, ConversionThatGivesNothingIsAFormatError)
{
    test::TempFolder folder;
    const auto path = folder / "empty.wav";
    writeWav(path, 44100, 2, {});
    try {
        AudioFileLoading::load(path);
        ADD_FAILURE();
    } catch (const OrvaneError& e) {
        EXPECT_EQ(e, OrvaneError::badResponse("формат файла"));
    }
}

TEST(AudioFileLoading, FileLongerThanTheLimitIsRefused)
{
    test::TempFolder folder;
    const auto mono = folder / "mono.wav";
    const auto stereo = folder / "stereo.wav";
    writeWav(mono, 16000, 1, sine(16000, 1, 2.0, 200));
    writeWav(stereo, 22050, 2, sine(22050, 2, 2.0, 200));
    for (const auto& path : {mono, stereo}) {
        try {
            AudioFileLoading::load(path, {}, 1.0);
            ADD_FAILURE() << path;
        } catch (const OrvaneError& e) {
            EXPECT_EQ(e, OrvaneError::badResponse("слишком длинный файл"));
        }
        EXPECT_NO_THROW(AudioFileLoading::load(path, {}, 3.0));
    }
}

TEST(AudioFileLoading, StopRequestCancelsTheLoad)
{
    test::TempFolder folder;
    const auto path = folder / "a.wav";
    writeWav(path, 16000, 1, sine(16000, 1, 1.0, 200));
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(caseOf([&] { AudioFileLoading::load(path, stop.get_token()); }), OrvaneError::Case::cancelled);
}

// ---- Files from outside ----

// The user's text for a file that is refused as not audio.
std::string notAudio(const std::filesystem::path& file)
{
    return "«" + file.filename().string() + "» — не аудиофайл или файл повреждён";
}

// Runs `load` on the file and returns what it threw: the user's text of an
// AudioFileError, the log text of an OrvaneError, or "" when a clip came back.
std::string outcomeOf(const std::function<AudioClip()>& load)
{
    try {
        load();
        return "";
    } catch (const AudioFileError& e) {
        return e.what();
    } catch (const OrvaneError& e) {
        return e.logText();
    }
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(AudioFileLoading, PlaylistsAndScriptsNamedLikeAudioAreRefusedWithoutReadingWhatTheyName)
{
    test::TempFolder folder;
    test::TempFolder elsewhere;
    ASSERT_TRUE(ffmpeg("-f lavfi -i sine=frequency=440:duration=2", folder / "other.wav"));
    ASSERT_TRUE(ffmpeg("-f lavfi -i sine=frequency=440:duration=2 -c:a libmp3lame", folder / "other.mp3"));
    ASSERT_TRUE(ffmpeg("-f lavfi -i sine=frequency=440:duration=2 -c:a libmp3lame", elsewhere / "secret.mp3"));
    const std::string hls = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n";
    struct Case {
        std::string file;
        std::string text;
    };
    const std::vector<Case> cases{
        {"concat.wav", "ffconcat version 1.0\nfile other.wav\n"},
        {"playlist.wav", hls + "other.mp3\n#EXT-X-ENDLIST\n"},
        {"absolute.mp3", hls + (elsewhere / "secret.mp3").string() + "\n#EXT-X-ENDLIST\n"},
        // A live playlist: a reader that took it would wait for more for minutes.
        {"live.m4a", hls + "other.mp3\n"},
        {"list.ogg", "[playlist]\nFile1=other.mp3\nNumberOfEntries=1\n"},
        {"session.wav", "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=x\nc=IN IP4 127.0.0.1\nt=0 0\nm=audio 5004 RTP/AVP 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto path = folder / c.file;
        std::ofstream(path) << c.text;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(outcomeOf([&] { return AudioFileLoading::load(path); }), notAudio(path));
        EXPECT_LT(secondsSince(start), 10.0);
    }
}

TEST(AudioFileLoading, OnlyRegularFilesAreReadSoNoPipeKeepsTheLoadWaiting)
{
    test::TempFolder folder;
    const auto pipe = folder / "voice.wav";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto device = folder / "zero.wav";
    std::filesystem::create_symlink("/dev/zero", device);
    for (const auto& path : {pipe, device}) {
        SCOPED_TRACE(path.string());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(outcomeOf([&] { return AudioFileLoading::load(path); }), notAudio(path));
        EXPECT_LT(secondsSince(start), 10.0);
    }
}

// Bits written most significant first.
class BitWriter {
public:
    void put(std::uint64_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            if (filled_ % 8 == 0)
                bytes_.push_back(0);
            if ((value >> i) & 1)
                bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (filled_ % 8));
            ++filled_;
        }
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t filled_ = 0;
};

std::uint8_t crc8(const std::vector<std::uint8_t>& bytes)
{
    std::uint8_t crc = 0;
    for (std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int i = 0; i < 8; ++i)
            crc = static_cast<std::uint8_t>(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

std::uint16_t crc16(const std::vector<std::uint8_t>& bytes)
{
    std::uint16_t crc = 0;
    for (std::uint8_t byte : bytes) {
        crc ^= static_cast<std::uint16_t>(byte << 8);
        for (int i = 0; i < 8; ++i)
            crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x8005 : crc << 1);
    }
    return crc;
}

// A FLAC file of silent mono 16-bit frames of 65,535 samples at `rate`,
// whose header gives no length: a few bytes a frame, however long it sounds.
void writeSilentFlac(const std::filesystem::path& path, int rate, int frames)
{
    constexpr int blockSize = 65535;
    BitWriter file;
    for (char c : std::string("fLaC"))
        file.put(static_cast<std::uint8_t>(c), 8);
    file.put(1, 1);  // the last metadata block
    file.put(0, 7);  // STREAMINFO
    file.put(34, 24);
    file.put(blockSize, 16);
    file.put(blockSize, 16);
    file.put(0, 24); // frame sizes unknown
    file.put(0, 24);
    file.put(static_cast<std::uint64_t>(rate), 20);
    file.put(0, 3);  // one channel
    file.put(15, 5); // 16 bits
    file.put(0, 36); // total samples unknown
    for (int i = 0; i < 16; ++i)
        file.put(0, 8); // no MD5
    std::vector<std::uint8_t> bytes = file.bytes();
    for (int number = 0; number < frames; ++number) {
        BitWriter header;
        header.put(0x3FFE, 14); // sync
        header.put(0, 2);       // fixed block size
        header.put(0x7, 4);     // block size - 1 in 16 bits after the header
        header.put(0, 4);       // rate from STREAMINFO
        header.put(0, 4);       // mono
        header.put(0, 3);       // sample size from STREAMINFO
        header.put(0, 1);
        header.put(static_cast<std::uint64_t>(number), 8); // frame number (below 128: one byte)
        header.put(blockSize - 1, 16);
        std::vector<std::uint8_t> frame = header.bytes();
        frame.push_back(crc8(frame));
        frame.insert(frame.end(), {0x00, 0x00, 0x00}); // a constant subframe of 0
        const std::uint16_t crc = crc16(frame);
        frame.push_back(static_cast<std::uint8_t>(crc >> 8));
        frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
        static_cast<std::streamsize>(bytes.size()));
}

TEST(AudioFileLoading, SampleRatesNoRealAudioHasAreRefusedBeforeAnythingIsConverted)
{
    test::TempFolder folder;
    struct Case {
        int rate;
        std::string outcome;
    };
    const std::vector<Case> cases{
        {1, OrvaneError::badResponse("формат файла").logText()},
        {4, OrvaneError::badResponse("формат файла").logText()},
        {3999, OrvaneError::badResponse("формат файла").logText()},
        {AudioFileLoading::minRate, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const auto path = folder / "tiny.flac";
        writeSilentFlac(path, c.rate, 2);
        ASSERT_LT(std::filesystem::file_size(path), 100u);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(outcomeOf([&] { return AudioFileLoading::load(path); }), c.outcome);
        EXPECT_LT(secondsSince(start), 10.0);
    }
    // At the lowest rate taken, two blocks are 32.8 s of 16 kHz clip.
    const auto path = folder / "slow.flac";
    writeSilentFlac(path, AudioFileLoading::minRate, 2);
    EXPECT_NEAR(AudioFileLoading::load(path).duration(), 2 * 65535.0 / AudioFileLoading::minRate, 0.1);
}

TEST(AudioFileLoading, AClipOfUnknownLengthStopsWhereTheLimitIs)
{
    test::TempFolder folder;
    const auto path = folder / "endless.flac";
    // 120 blocks of 16 s: half an hour of clip from under 2 KB of file.
    writeSilentFlac(path, AudioFileLoading::minRate, 120);
    ASSERT_LT(std::filesystem::file_size(path), 2000u);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(outcomeOf([&] { return AudioFileLoading::load(path, {}, 20.0); }),
        OrvaneError::badResponse("слишком длинный файл").logText());
    EXPECT_LT(secondsSince(start), 5.0);
}

TEST(AudioFileLoading, ALoadEndsWhenItsTimeIsUp)
{
    test::TempFolder folder;
    const auto path = folder / "a.wav";
    writeWav(path, 44100, 2, sine(44100, 2, 1.0, 200));
    EXPECT_EQ(caseOf([&] { AudioFileLoading::load(path, {}, 60.0, std::chrono::milliseconds(0)); }),
        OrvaneError::Case::timeout);
    EXPECT_NO_THROW(AudioFileLoading::load(path, {}, 60.0, std::chrono::seconds(60)));
}

TEST(AudioFileLoading, DamagedFilesOfEveryOfferedKindLoadAsThemselvesOrAreRefused)
{
    test::TempFolder folder;
    for (const auto& [file, arguments] : offeredFormats(3)) {
        const auto whole = folder / file;
        ASSERT_TRUE(ffmpeg(arguments, whole)) << arguments;
        std::ifstream in(whole, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::mt19937 random(static_cast<unsigned>(bytes.size()));
        // Cut short at the header, in its middle and near its end; the
        // header scrambled; the body scrambled.
        std::vector<std::pair<std::string, std::string>> damaged{
            {"header", bytes.substr(0, 40)},
            {"half", bytes.substr(0, bytes.size() / 2)},
            {"end", bytes.substr(0, bytes.size() - 7)},
        };
        std::string header = bytes;
        for (std::size_t i = 4; i < std::min<std::size_t>(header.size(), 200); i += 3)
            header[i] = static_cast<char>(random());
        damaged.emplace_back("scrambled header", header);
        std::string body = bytes;
        for (std::size_t i = body.size() / 4; i < body.size(); i += 97)
            body[i] = static_cast<char>(random());
        damaged.emplace_back("scrambled body", body);
        for (const auto& [how, content] : damaged) {
            SCOPED_TRACE(file + ", " + how);
            const auto path = folder / ("damaged" + whole.extension().string());
            std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
            const auto start = std::chrono::steady_clock::now();
            try {
                const AudioClip clip = AudioFileLoading::load(path);
                // What is heard is this file's own sound, no longer than it.
                EXPECT_LE(clip.duration(), 3.5);
                expectFullScale(clip, file + ", " + how);
            } catch (const AudioFileError& e) {
                EXPECT_NE(std::string(e.what()).find("«damaged"), std::string::npos) << e.what();
            } catch (const OrvaneError& e) {
                EXPECT_EQ(e.kind(), OrvaneError::Case::badResponse) << e.logText();
            }
            EXPECT_LT(secondsSince(start), 10.0);
        }
    }
}

// Runs the main scheduler until `done` holds, for at most a minute of real
// time: the loader's worker is a real thread.
template <class Pred>
bool pumpUntil(ManualScheduler& main, Pred done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        main.runPending();
        std::this_thread::yield();
    }
    return done();
}

TEST(AudioFileLoader, DeliversResultsOnTheMainSchedulerInOrder)
{
    test::TempFolder folder;
    const auto good = folder / "good.wav";
    const auto bad = folder / "bad.wav";
    writeWav(good, 8000, 1, sine(8000, 1, 1.0, 200));
    std::ofstream(bad) << "text";
    ManualScheduler main;
    AudioFileLoader loader(main);
    std::vector<AudioFileLoader::Result> results;
    loader.load(good, [&](AudioFileLoader::Result r) { results.push_back(std::move(r)); });
    loader.load(bad, [&](AudioFileLoader::Result r) { results.push_back(std::move(r)); });
    EXPECT_TRUE(results.empty()) << "nothing is delivered outside the main scheduler";
    ASSERT_TRUE(pumpUntil(main, [&] { return results.size() == 2; }));
    ASSERT_TRUE(results[0].clip);
    EXPECT_NEAR(double(results[0].clip->samples.size()), 16000.0, 64.0);
    EXPECT_FALSE(results[1].clip);
    EXPECT_THROW(std::rethrow_exception(results[1].error), AudioFileError);
}

TEST(AudioFileLoader, ResultsAfterTheLoaderIsGoneAreDropped)
{
    test::TempFolder folder;
    const auto good = folder / "good.wav";
    writeWav(good, 16000, 1, sine(16000, 1, 0.5, 200));
    ManualScheduler main;
    int delivered = 0;
    {
        AudioFileLoader loader(main);
        loader.load(good, [&](AudioFileLoader::Result) { ++delivered; });
    }
    main.runPending();
    EXPECT_EQ(delivered, 0);
}

} // namespace
} // namespace orvane
