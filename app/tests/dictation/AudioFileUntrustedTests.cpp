#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/dictation/AudioFileLoader.h"
#include "app/tests/dictation/AudioFixtures.h"
#include "core/common/OrvaneError.h"
#include "core/tests/support/TempFolder.h"

// Files from outside: what a downloaded "voice message" may really be. Each
// is read as its own sound or refused, in bounded memory and time.

namespace orvane {
namespace {

using namespace audiotest;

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
    EXPECT_EQ(outcomeOf([&] { return AudioFileLoading::load(path, {}, {.maxSeconds = 20.0}); }),
        OrvaneError::badResponse("слишком длинный файл").logText());
    EXPECT_LT(secondsSince(start), 5.0);
}

TEST(AudioFileLoading, ALoadEndsWhenItsTimeIsUp)
{
    test::TempFolder folder;
    const auto path = folder / "a.wav";
    writeWav(path, 44100, 2, sine(44100, 2, 1.0, 200));
    // Said of the file, not of a service that did not answer.
    try {
        AudioFileLoading::load(path, {}, {.maxSeconds = 60.0, .time = std::chrono::milliseconds(0)});
        ADD_FAILURE() << "loaded";
    } catch (const AudioFileError& e) {
        EXPECT_EQ(e.reason(), AudioFileError::Reason::tooSlow);
        EXPECT_STREQ(e.what(), "«a.wav» читается слишком долго");
    }
    EXPECT_NO_THROW(AudioFileLoading::load(path, {}, {.maxSeconds = 60.0, .time = std::chrono::seconds(60)}));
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

} // namespace
} // namespace orvane
