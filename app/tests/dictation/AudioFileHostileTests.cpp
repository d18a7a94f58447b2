#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/dictation/AudioFileLoader.h"
#include "app/tests/dictation/HostileAudioFixtures.h"
#include "core/common/OrvaneError.h"
#include "core/common/Scheduler.h"
#include "core/tests/support/TempFolder.h"

// Files made to hurt the reader (HostileAudioFixtures.h): a few bytes that ask
// FFmpeg's readers for gigabytes, keep them busy for minutes, or change their
// form midway. Each loads as its sound or is refused, with the decoding
// process within its memory, the application's own memory as it was, and a
// stop, the time limit or the loader's going ending the load at once.

namespace orvane::hostiletest {
namespace {

using namespace audiotest;
using Clock = std::chrono::steady_clock;

constexpr std::size_t mebibyte = std::size_t{1} << 20;
// How far past its limit a decoder's resident memory may get before the
// loader's watch, every 10 ms, ends it.
constexpr std::size_t watchSlack = 64 * mebibyte;

std::size_t peakOf(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

// The most resident memory this process, and the largest of its reaped
// children (the decoders, and the ffmpeg program that made the files), ever
// had. Both only grow. A child's peak counts at least this process's peak at
// the moment it was started (it shares this process's memory until it runs
// its program), so a decoder is bounded by its limit or by that.
struct Peaks {
    std::size_t own = peakOf(RUSAGE_SELF);
    std::size_t children = peakOf(RUSAGE_CHILDREN);
};

void expectBounded(const Peaks& before, std::size_t decoderMemory, std::size_t ownGrowth)
{
    const Peaks after;
    EXPECT_LE(after.children, std::max({before.children, after.own, decoderMemory + watchSlack}))
        << "a decoder's peak, in MB: " << after.children / mebibyte;
    EXPECT_LE(after.own, before.own + ownGrowth) << "this process grew, in MB: " << (after.own - before.own) / mebibyte;
}

// No decoder is left behind, running or unreaped.
void expectNoChildren()
{
    siginfo_t info{};
    EXPECT_EQ(::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT), -1);
    EXPECT_EQ(errno, ECHILD);
}

// What a load came to: the clip, or the user's text of an AudioFileError, or
// the log text of another OrvaneError; and how long it took.
struct Loaded {
    std::optional<AudioClip> clip;
    std::string refusal;
    double seconds = 0;
};

Loaded loadTimed(
    const std::filesystem::path& file, const AudioFileLoading::Limits& limits = {}, std::stop_token stop = {})
{
    Loaded loaded;
    const auto start = Clock::now();
    try {
        loaded.clip = AudioFileLoading::load(file, std::move(stop), limits);
    } catch (const AudioFileError& e) {
        loaded.refusal = e.what();
    } catch (const OrvaneError& e) {
        loaded.refusal = e.logText();
    }
    loaded.seconds = secondsSince(start);
    return loaded;
}

// A file refused as it should be: an AudioFileError that names it, or a
// sound that converts to nothing.
bool refusedAsFile(const Loaded& loaded, const std::filesystem::path& file)
{
    return !loaded.clip
        && (loaded.refusal.find("«" + file.filename().string() + "»") != std::string::npos
            || loaded.refusal == OrvaneError::badResponse("формат файла").logText());
}

float peakOfSamples(const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    float peak = 0;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

// The decoder's frames turn from float to 16-bit after 0.1 s. Read with the
// converter made for the first form, the 16-bit frames were taken for float
// ones twice their size: the reader crashed, or the silence came out as
// whatever memory lay beyond the frames, different on each read.
TEST(AudioFileHostile, ATrackWhoseSampleFormChangesMidwayLoadsAsItsSoundEveryTime)
{
    test::TempFolder folder;
    const auto path = folder / "changing.mkv";
    ASSERT_TRUE(makeFloatThenSixteenBitWavPack(folder.path(), path));
    ASSERT_LT(std::filesystem::file_size(path), 4096u);
    const Loaded first = loadTimed(path);
    const Loaded second = loadTimed(path);
    ASSERT_EQ(first.refusal, second.refusal);
    ASSERT_EQ(first.clip.has_value(), second.clip.has_value());
    if (!first.clip) {
        EXPECT_TRUE(refusedAsFile(first, path)) << first.refusal;
        return;
    }
    EXPECT_EQ(first.clip->samples, second.clip->samples) << "two reads of one file differ";
    expectFullScale(*first.clip, "changing.mkv");
    const std::vector<float>& samples = first.clip->samples;
    // 0.1 s of tone at an eighth of full scale, then 2 s of silence.
    EXPECT_NEAR(double(samples.size()), 33600.0, 64.0);
    EXPECT_NEAR(peakOfSamples(samples, 0, 1600), 0.125f, 0.01f);
    for (std::size_t i = 1600 + 64; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], 0.0f) << "sample " << i << " of the silence";
    expectNoChildren();
}

// A picture's header declaring 16000×16000 16-bit RGBA made the reader set
// aside 1.9 GiB while it looked at the file's streams, whatever the picture
// held. Each file is read as the same file with a harmless 1×1 picture, by a
// decoder allowed 64 MiB.
TEST(AudioFileHostile, PicturesDeclaringGigabytesCostNothing)
{
    test::TempFolder folder;
    const Peaks before;
    const AudioFileLoading::Limits small{.decoderMemory = 64 * mebibyte};
    for (const PictureCase& c : pictureCases()) {
        SCOPED_TRACE(c.file);
        const auto plain = folder / ("plain-" + c.file);
        const auto huge = folder / c.file;
        ASSERT_TRUE(makePictureCase(c, folder.path(), plain, huge));
        ASSERT_LT(std::filesystem::file_size(huge), 100'000u);
        const Loaded reference = loadTimed(plain);
        ASSERT_TRUE(reference.clip) << reference.refusal;
        EXPECT_NEAR(reference.clip->duration(), 1.0, 0.1);
        const Loaded hostile = loadTimed(huge, small);
        ASSERT_TRUE(hostile.clip) << hostile.refusal;
        EXPECT_EQ(hostile.clip->samples, reference.clip->samples);
        EXPECT_LT(hostile.seconds, 10.0);
    }
    expectBounded(before, small.decoderMemory, 256 * mebibyte);
    expectNoChildren();
}

// Container tables that claim far more than the file holds: the reader kept
// an entry for each of 89 million samples claimed in a few bytes (2.0 GiB
// for a QuickTime sample table, 2.7 GiB for a fragment's run), or inflated a
// compressed movie box of a megabyte and a half to 1 GiB and then read each of
// its 134 million empty boxes for minutes. The same files claiming what they
// hold load as their 0.1 s of sound.
TEST(AudioFileHostile, ContainerTablesClaimingGigabytesAreReadInBoundedMemoryAndTime)
{
    test::TempFolder folder;
    constexpr std::uint32_t claimed = 89'000'000;
    struct Case {
        std::string file;
        std::string hostile;
        std::string plain;
    };
    const std::vector<Case> cases{
        {"table.mov", movieClaimingSamples(claimed), movieClaimingSamples(movieSamples)},
        {"fragments.mp4", fragmentsClaimingSamples(claimed), fragmentsClaimingSamples(movieSamples)},
        {"compressed.mov", compressedMovie(1u << 30), compressedMovie(64 * 1024)},
    };
    const Peaks before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_LT(c.hostile.size(), 2 * mebibyte);
        const auto plain = folder / ("plain-" + c.file);
        writeBytes(plain, c.plain);
        const Loaded reference = loadTimed(plain);
        ASSERT_TRUE(reference.clip) << reference.refusal;
        EXPECT_EQ(reference.clip->samples.size(), movieSamples);
        EXPECT_NEAR(peakOfSamples(reference.clip->samples, 0, movieSamples), 0.5f, 0.01f);

        const auto path = folder / c.file;
        writeBytes(path, c.hostile);
        const Loaded hostile = loadTimed(path);
        if (hostile.clip) {
            // Its own sound, perhaps with the bytes after it read as sound;
            // never an empty clip, as if the file had held no sound.
            expectFullScale(*hostile.clip, c.file + ", loaded");
            EXPECT_LE(hostile.clip->duration(), 1.0);
        } else {
            EXPECT_TRUE(refusedAsFile(hostile, path)) << hostile.refusal;
        }
        EXPECT_LT(hostile.seconds, 10.0);
    }
    expectBounded(before, AudioFileLoading::defaultDecoderMemory, 256 * mebibyte);
    expectNoChildren();
}

// One chunk of 128 MiB of one-byte samples is one packet: the reader held it,
// its decoded frame of 134 million float samples and their conversion at
// once (2 GiB for a clip of 179 MB).
TEST(AudioFileHostile, OneHugePacketIsDecodedInBoundedMemory)
{
    test::TempFolder folder;
    const auto path = folder / "one-chunk.avi";
    constexpr std::uint32_t bytes = 128u << 20;
    writeAvi(path, {.chunks = {{.bytes = bytes}}});
    const Peaks before;
    const Loaded loaded = loadTimed(path);
    RecordProperty("seconds", std::to_string(loaded.seconds));
    std::size_t clipBytes = 0;
    if (loaded.clip) {
        // 2,796 s of sound at 48 kHz.
        EXPECT_NEAR(double(loaded.clip->samples.size()), bytes / 3.0, 64.0);
        expectFullScale(*loaded.clip, "one-chunk.avi");
        clipBytes = loaded.clip->samples.size() * sizeof(float);
    } else {
        EXPECT_TRUE(refusedAsFile(loaded, path)) << loaded.refusal;
    }
    expectBounded(before, AudioFileLoading::defaultDecoderMemory, clipBytes + 256 * mebibyte);
    expectNoChildren();
}

// Loads that take long in each of the reader's phases, each of which would
// end as a clip of its sound given the time:
// - opening: a compressed movie box that inflates to 480 MiB of empty boxes,
//   read one by one for most of a minute (its memory allowed);
// - probing: an AVI file whose one chunk follows a 3 GiB hole, which the
//   reader looks through a byte at a time for half a minute;
// - decoding: an AVI file of one chunk of 128 MiB, decoded at once as one
//   packet, then that hole and a chunk of a second.
struct SlowLoad {
    std::string phase;
    std::filesystem::path file;
    AudioFileLoading::Limits limits;
};

std::vector<SlowLoad> slowLoads(const test::TempFolder& folder)
{
    const auto opening = folder / "opening.mov";
    writeBytes(opening, compressedMovie(480u << 20));
    // The headers' byte rate makes the guessed lengths short, so that the
    // files are not refused as too long before they are read.
    constexpr std::uint32_t byteRate = 48000u * 10000;
    const AviChunk afterHole{.gapBefore = 3u << 30, .bytes = 48000};
    const auto probing = folder / "probing.avi";
    writeAvi(probing, {.chunks = {afterHole}, .byteRate = byteRate});
    const auto decoding = folder / "decoding.avi";
    writeAvi(decoding, {.chunks = {{.bytes = 128u << 20}, afterHole}, .byteRate = byteRate});
    return {
        {"opening", opening, {.decoderMemory = 1024 * mebibyte}},
        {"probing", probing, {}},
        {"decoding", decoding, {.decoderMemory = 1024 * mebibyte}},
    };
}

// The stop and the time limit end the load at once, whatever the reader is
// doing; it may not notice them for minutes.
TEST(AudioFileHostile, AStopOneSecondIntoASlowLoadEndsItAtOnce)
{
    test::TempFolder folder;
    for (const SlowLoad& slow : slowLoads(folder)) {
        SCOPED_TRACE(slow.phase);
        std::stop_source stop;
        Clock::time_point stopped;
        std::jthread stopper([&] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            stopped = Clock::now();
            stop.request_stop();
        });
        const Loaded loaded = loadTimed(slow.file, slow.limits, stop.get_token());
        const auto ended = Clock::now();
        stopper.join();
        EXPECT_EQ(loaded.refusal, OrvaneError::cancelled().logText());
        const double late = std::chrono::duration<double>(ended - stopped).count();
        RecordProperty("stop-" + slow.phase, std::to_string(late));
        EXPECT_LT(late, 2.0) << "seconds after the stop";
        expectNoChildren();
    }
}

TEST(AudioFileHostile, ATwoSecondTimeLimitEndsASlowLoadAtTwoSeconds)
{
    test::TempFolder folder;
    for (SlowLoad slow : slowLoads(folder)) {
        SCOPED_TRACE(slow.phase);
        slow.limits.time = std::chrono::seconds(2);
        const Loaded loaded = loadTimed(slow.file, slow.limits);
        EXPECT_EQ(loaded.refusal, "«" + slow.file.filename().string() + "» читается слишком долго");
        RecordProperty("limit-" + slow.phase, std::to_string(loaded.seconds));
        EXPECT_GT(loaded.seconds, 1.9);
        EXPECT_LT(loaded.seconds, 4.0);
        expectNoChildren();
    }
}

TEST(AudioFileHostile, ALoaderGoingOneSecondIntoASlowLoadEndsItAtOnce)
{
    test::TempFolder folder;
    for (const SlowLoad& slow : slowLoads(folder)) {
        SCOPED_TRACE(slow.phase);
        ManualScheduler main;
        int delivered = 0;
        std::optional<AudioFileLoader> loader(std::in_place, main, slow.limits);
        loader->load(slow.file, [&](AudioFileLoader::Result) { ++delivered; });
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const auto going = Clock::now();
        loader.reset();
        const double took = secondsSince(going);
        RecordProperty("going-" + slow.phase, std::to_string(took));
        EXPECT_LT(took, 2.0) << "seconds the loader took to go";
        expectNoChildren();
        main.runPending();
        EXPECT_EQ(delivered, 0);
    }
}

} // namespace
} // namespace orvane::hostiletest
