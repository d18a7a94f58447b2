/*
 * Tests RecordingFiles: speech detection on synthetic clips, the file name for a record id,
 * writing a clip through a temporary ".writing" file that is then renamed into place, and removal
 * of files that may not exist. The clips come from two helpers: quietTake fills a take with low
 * alternating noise, and say overwrites a stretch of it with a loud square wave. Write results are
 * checked byte for byte against WAVEncoder's own encoding.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/dictation/RecordingFiles.h"
#include "core/engine/AudioDSP.h"
#include "core/engine/WAVEncoder.h"
#include "core/tests/support/TempFolder.h"

namespace orvane {
namespace {

// The sample count assumes 16 kHz, e.g. 7.3 s gives 116800 samples; the clip's rate is left at
// AudioClip's default.
AudioClip quietTake(double seconds, float noise = 0.001f)
{
    AudioClip clip;
    const auto n = static_cast<std::size_t>(seconds * 16000);
    clip.samples.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        clip.samples[i] = (i % 2 ? noise : -noise);
    return clip;
}

// Writes a square wave with 8 samples high and 8 low, so at 60 s for 0.4 s it fills samples 960000
// to 966399; at() throws if the stretch runs past the clip's end.
void say(AudioClip& clip, double at, double seconds, float amplitude)
{
    const auto from = static_cast<std::size_t>(at * 16000);
    const auto n = static_cast<std::size_t>(seconds * 16000);
    for (std::size_t i = 0; i < n; ++i)
        clip.samples.at(from + i) = (i % 16 < 8 ? amplitude : -amplitude);
}

// Reads the whole file as raw bytes; a missing file gives an empty vector.
std::vector<std::uint8_t> bytesOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RecordingFiles, AShortWordInALongQuietTakeIsSpeech)
{
    // Two minutes of room noise with a 0.4 s "да" in the middle: the level of
    // the whole take is below the old whole-clip threshold.
    AudioClip take = quietTake(120, 0.0005f);
    say(take, 60, 0.4, 0.03f);
    // Guards the premise: without it, the test would not show that hasSpeech looks for short loud
    // stretches rather than the level of the whole take.
    ASSERT_TRUE(AudioDSP::isSilent(take)) << "the whole-take measure calls this silence";
    EXPECT_TRUE(RecordingFiles::hasSpeech(take));
}

TEST(RecordingFiles, SilenceNoiseAndClicksAreNoSpeech)
{
    const struct {
        const char* what;
        AudioClip clip;
        bool speech;
    } cases[] = {
        {"empty", AudioClip{}, false},
        {"digital silence", AudioClip{std::vector<float>(32000, 0.0f), 16000}, false},
        {"room noise", quietTake(5, 0.008f), false},
        {"a click of 40 ms",
            [] {
                auto c = quietTake(5);
                say(c, 2, 0.04, 0.9f);
                return c;
            }(),
            false},
        {"80 ms of voice",
            [] {
                auto c = quietTake(5);
                say(c, 2, 0.08, 0.2f);
                return c;
            }(),
            false},
        {"100 ms of voice",
            [] {
                auto c = quietTake(5);
                say(c, 2, 0.1, 0.2f);
                return c;
            }(),
            true},
        {"a second of speech",
            [] {
                auto c = quietTake(3);
                say(c, 1, 1, 0.1f);
                return c;
            }(),
            true},
        {"bad sample rate", AudioClip{std::vector<float>(16000, 0.3f), 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordingFiles::hasSpeech(c.clip), c.speech) << c.what;
}

TEST(RecordingFiles, WritesTheWholeClipReplacingTheBackup)
{
    test::TempFolder folder;
    const Uuid id = Uuid::random();
    const auto file = RecordingFiles::fileFor(folder.path(), id);
    EXPECT_EQ(file.filename().string(), id.string() + ".wav");
    {
        std::ofstream backup(file, std::ios::binary);
        backup << "only the last flush of the backup";
    }
    AudioClip clip = quietTake(7.3);
    say(clip, 1, 2, 0.5f);
    // Success returns nullopt, and the file holds exactly the new encoding, with nothing left over
    // from the longer backup text.
    EXPECT_EQ(RecordingFiles::write(clip, file), std::nullopt);
    EXPECT_EQ(bytesOf(file), WAVEncoder::encode(clip));
    const auto back = WAVEncoder::decode(bytesOf(file));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->samples.size(), clip.samples.size());
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".writing"));
}

TEST(RecordingFiles, AFailedWriteSaysWhyAndLeavesTheOldFile)
{
    test::TempFolder folder;
    // The parent folder does not exist, so the write fails and returns a non-empty reason.
    const auto missing = folder.path() / "no-such-folder" / "x.wav";
    const auto why = RecordingFiles::write(quietTake(1), missing);
    ASSERT_TRUE(why);
    EXPECT_FALSE(why->empty());

    // A folder in the file's place: the temporary is written, the rename fails.
    const auto blocked = folder.path() / "blocked.wav";
    // A non-empty folder takes the file's place, so the temporary is written but cannot be renamed
    // over it; the folder survives and the temporary is removed.
    std::filesystem::create_directories(blocked / "inside");
    EXPECT_TRUE(RecordingFiles::write(quietTake(1), blocked));
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    EXPECT_FALSE(std::filesystem::exists(blocked.string() + ".writing"));
}

TEST(RecordingFiles, RemoveIgnoresAMissingFile)
{
    test::TempFolder folder;
    const auto file = folder.path() / "a.wav";
    // Removing a file that does not exist must not throw.
    RecordingFiles::remove(file);
    std::ofstream(file) << "x";
    RecordingFiles::remove(file);
    EXPECT_FALSE(std::filesystem::exists(file));
}

} // namespace
} // namespace orvane
