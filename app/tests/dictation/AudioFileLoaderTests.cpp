/*
 * Tests reading audio files into clips of 16 kHz mono float samples, and the loader that runs such
 * loads on a worker thread. Each test writes a fixture into a TempFolder: WAV files through
 * writeWav, other formats through the ffmpeg program. It then calls AudioFileLoading::load and
 * checks the clip's rate, length or peak, or the error thrown: an AudioFileError with its user
 * text and log description, or an OrvaneError case such as badResponse or cancelled. The
 * AudioFileLoader tests drive a ManualScheduler by hand, so callbacks run only inside runPending;
 * pumpUntil spins it while the worker finishes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/dictation/AudioFileLoader.h"
#include "app/tests/dictation/AudioFixtures.h"
#include "core/common/OrvaneError.h"
#include "core/engine/AudioFileTypes.h"
#include "core/tests/support/TempFolder.h"

namespace orvane {
namespace {

using namespace audiotest;

// Mono at 16 kHz is already the clip's form, so the samples must come back exactly equal, with no
// resampling or mixing on the way.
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
    // 1.5 s at 16 kHz is 24,000 samples; the 64-sample tolerance covers the resampler's edges.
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
    // Samples are interleaved, so each odd index is a frame's second channel; setting it to minus
    // the first makes every frame sum to zero.
    for (std::size_t i = 1; i < frames.size(); i += 2)
        frames[i] = -frames[i - 1];
    writeWav(path, 16000, 2, frames);
    const AudioClip clip = AudioFileLoading::load(path);
    // Without this check an empty clip would pass the loop below.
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
    // Mono at 16 kHz skips conversion, so each NaN or infinity is replaced by 0 where it stands.
    writeWav(mono, 16000, 1, {0.25f, nan, -0.5f, inf, -inf, 0.125f});
    EXPECT_EQ(AudioFileLoading::load(mono).samples, (std::vector<float>{0.25f, 0, -0.5f, 0, 0, 0.125f}));
    // Mixed down and resampled: nothing spreads to the samples around them.
    auto frames = sine(44100, 2, 1.0, 440);
    // Interleaved indices 20000 to 20099 are frames 10000 to 10049, about 0.23 s in, with the
    // first channel infinite and the second NaN in each.
    for (std::size_t i = 20000; i < 20100; ++i)
        frames[i] = i % 2 ? nan : inf;
    const auto stereo = folder / "stereo.wav";
    writeWav(stereo, 44100, 2, frames);
    const AudioClip clip = AudioFileLoading::load(stereo);
    ASSERT_FALSE(clip.samples.empty());
    float peak = 0;
    for (float s : clip.samples) {
        // One NaN entering the resampler would turn every output it touches into NaN, so each
        // sample is checked.
        ASSERT_TRUE(std::isfinite(s));
        peak = std::max(peak, std::fabs(s));
    }
    EXPECT_NEAR(peak, 0.5f, 0.05f);
}

// The share of a clip's energy at one frequency (Goertzel): near 1 for a
// pure tone of that frequency, near 0 for anything else.
double shareAt(const std::vector<float>& samples, double hz, double rate)
{
    // Goertzel's recurrence for one frequency: coefficient = 2·cos(2π·hz/rate).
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
    // Squared magnitude at hz after the last sample; for a pure tone of amplitude A over N samples
    // it is about (N·A/2)².
    const double power
        = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    // Energy is N·A²/2 for that tone, so dividing by N/2 · energy gives 1. An empty or all-zero
    // clip has no energy and gives 0 instead of dividing by zero.
    return energy > 0 ? power / (double(samples.size()) / 2 * energy) : 0;
}

TEST(AudioFileLoading, EveryOfferedFormatIsReadAsItsSound)
{
    test::TempFolder folder;
    // Each case is a file name and the ffmpeg arguments that make 1.5 s of sound in that format.
    const std::vector<FormatCase> cases = offeredFormats(1.5);
    std::set<std::string> covered;
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.file);
        const auto path = folder / c.file;
        ASSERT_TRUE(ffmpeg(c.arguments, path)) << c.arguments;
        // substr(1) drops the extension's leading dot, so the set can be compared with the offered
        // list below.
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
        // Above 0.8 of the energy at 440 Hz: the tone arrived, not just a signal of the right
        // level.
        EXPECT_GT(shareAt(clip.samples, 440, 16000), 0.8) << "the tone itself";
    }
    const auto& offered = AudioFileTypes::extensions();
    // Set equality holds both ways: every offered extension has a case, and no case uses an
    // extension that is not offered.
    EXPECT_EQ(covered, std::set<std::string>(offered.begin(), offered.end())) << "every extension offered is read";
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
        // Repeats the pattern until at least one second of interleaved samples (rate × channels)
        // is written, overshooting by less than one pattern.
        while (frames.size() < static_cast<std::size_t>(c.rate * c.channels))
            frames.insert(frames.end(), c.pattern.begin(), c.pattern.end());
        const auto path = folder / "huge.wav";
        writeWav(path, c.rate, c.channels, frames);
        const AudioClip clip = AudioFileLoading::load(path);
        expectFullScale(clip, c.what);
        // One second of source gives about 16,000 samples at any source rate.
        EXPECT_NEAR(double(clip.samples.size()), 16000.0, 64.0) << c.what;
    }
    // As it is: each sample at its bound, the others kept.
    const auto mono = folder / "mono.wav";
    writeWav(mono, 16000, 1, {3e38f, -3e38f, 0.5f, 1.5f, -1.0f});
    // Values beyond ±1 become ±1; 0.5 and -1 pass unchanged.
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
    // Fixed seeds make any failure repeatable; `what` names the seed, rate, channels and frame
    // count.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        const int rate = rates[random() % std::size(rates)];
        const int channels = 1 + static_cast<int>(random() % 3);
        // 200 to 6,199 frames, so some clips are shorter than a resampler's usual filter span.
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
    // Text under a .wav name, so that the refusal comes from reading the content, not from the
    // extension.
    std::ofstream(text) << "это не звук, а текст с расширением wav\n";
    const auto silentVideo = folder / "экран.mp4";
    // A video with no audio stream: a valid file that the reader must refuse for lacking sound.
    ASSERT_TRUE(ffmpeg("-f lavfi -i color=c=red:size=64x48:rate=10:duration=1 -c:v mpeg4", silentVideo));
    const auto locked = folder / "locked.m4a";
    ASSERT_TRUE(ffmpeg("-f lavfi -i sine=duration=0.5 -c:a aac", locked));
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    // Removing permissions does not stop root from reading, so the locked case runs only when the
    // file really is unreadable.
    const bool canLock = ::access(locked.c_str(), R_OK) != 0; // not as root
    struct Case {
        std::filesystem::path path;
        std::string message;
        // What the log is told: the decoder's code, or the system's words.
        std::string logged;
    };
    const std::vector<Case> cases{
        {text, "«notes.wav» — не аудиофайл или файл повреждён", "ffmpeg#"},
        {folder / "missing.wav", "«missing.wav» не найден", "No such file or directory"},
        {silentVideo, "в «экран.mp4» нет звука", "ffmpeg#"},
        {locked, "нет прав на чтение «locked.m4a»", "Permission denied"},
    };
    for (const auto& [path, message, logged] : cases) {
        if (path == locked && !canLock)
            continue;
        try {
            AudioFileLoading::load(path);
            ADD_FAILURE() << path;
        } catch (const AudioFileError& e) {
            // rfind(prefix, 0) == 0 checks that the log description starts with the expected text.
            EXPECT_EQ(e.logDescription().rfind(logged, 0), 0u) << e.logDescription();
            // The user's text names the file and says what is wrong with it,
            // once: the controller puts it after "Не удалось открыть файл: ".
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

TEST(AudioFileLoading, ConversionThatGivesNothingIsAFormatError)
{
    test::TempFolder folder;
    // Converted or taken as it is: a file with no sound at all is not a clip.
    for (const auto& [rate, channels] : {std::pair{44100, 2}, std::pair{16000, 1}}) {
        const auto path = folder / ("empty-" + std::to_string(rate) + ".wav");
        writeWav(path, rate, channels, {});
        try {
            AudioFileLoading::load(path);
            ADD_FAILURE() << path;
        } catch (const OrvaneError& e) {
            EXPECT_EQ(e, OrvaneError::badResponse("формат файла"));
        }
    }
}

TEST(AudioFileLoading, FileLongerThanTheLimitIsRefused)
{
    test::TempFolder folder;
    const auto mono = folder / "mono.wav";
    const auto stereo = folder / "stereo.wav";
    // Both files hold 2 s, one as-is and one needing conversion, so the limit is checked on both
    // paths.
    writeWav(mono, 16000, 1, sine(16000, 1, 2.0, 200));
    writeWav(stereo, 22050, 2, sine(22050, 2, 2.0, 200));
    for (const auto& path : {mono, stereo}) {
        try {
            // The second argument is the default stop token; the third sets the limits.
            AudioFileLoading::load(path, {}, {.maxSeconds = 1.0});
            ADD_FAILURE() << path;
        } catch (const OrvaneError& e) {
            EXPECT_EQ(e, OrvaneError::badResponse("слишком длинный файл"));
        }
        // The same file under a 3 s limit loads, which shows the refusal above came from the
        // length alone.
        EXPECT_NO_THROW(AudioFileLoading::load(path, {}, {.maxSeconds = 3.0}));
    }
}

TEST(AudioFileLoading, StopRequestCancelsTheLoad)
{
    test::TempFolder folder;
    const auto path = folder / "a.wav";
    writeWav(path, 16000, 1, sine(16000, 1, 1.0, 200));
    std::stop_source stop;
    // The stop is requested before the load starts, so it must end as cancelled rather than return
    // a clip.
    stop.request_stop();
    EXPECT_EQ(caseOf([&] { AudioFileLoading::load(path, stop.get_token()); }), OrvaneError::Case::cancelled);
}

// Runs the main scheduler until `done` holds, for at most a minute of real
// time: the loader's worker is a real thread.
template <class Pred>
bool pumpUntil(ManualScheduler& main, Pred done)
{
    // The deadline turns a worker that never finishes into a failed check instead of a hung test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        main.runPending();
        std::this_thread::yield();
    }
    // Checked once more, so a result delivered in the last pass still counts.
    return done();
}

TEST(AudioFileLoader, DeliversResultsOnTheMainSchedulerInOrder)
{
    test::TempFolder folder;
    const auto good = folder / "good.wav";
    const auto bad = folder / "bad.wav";
    // One second at 8 kHz becomes about 16,000 samples at 16 kHz.
    writeWav(good, 8000, 1, sine(8000, 1, 1.0, 200));
    std::ofstream(bad) << "text";
    ManualScheduler main;
    AudioFileLoader loader(main);
    std::vector<AudioFileLoader::Result> results;
    loader.load(good, [&](AudioFileLoader::Result r) { results.push_back(std::move(r)); });
    loader.load(bad, [&](AudioFileLoader::Result r) { results.push_back(std::move(r)); });
    // Both load calls return before any callback runs; results reach the callbacks only through
    // main.runPending.
    EXPECT_TRUE(results.empty()) << "nothing is delivered outside the main scheduler";
    ASSERT_TRUE(pumpUntil(main, [&] { return results.size() == 2; }));
    // Results arrive in the order of the load calls: the good file first, the text file second.
    ASSERT_TRUE(results[0].clip);
    EXPECT_NEAR(double(results[0].clip->samples.size()), 16000.0, 64.0);
    EXPECT_FALSE(results[1].clip);
    // A failed load carries its exception in `error`, rethrown here to check its type.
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
        // The loader is destroyed at the end of this block, possibly while its worker is still
        // loading.
        AudioFileLoader loader(main);
        loader.load(good, [&](AudioFileLoader::Result) { ++delivered; });
    }
    // Runs whatever was posted to the scheduler; the callback must not run, because its loader is
    // gone.
    main.runPending();
    EXPECT_EQ(delivered, 0);
}

} // namespace
} // namespace orvane
