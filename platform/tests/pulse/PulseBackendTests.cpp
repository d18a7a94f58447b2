// The PulseAudio back-end against a real daemon started for these tests.

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>

#include <gtest/gtest.h>

#include "core/common/Clock.h"
#include "core/common/DefaultsStore.h"
#include "core/common/OrvaneError.h"
#include "core/engine/AudioDSP.h"
#include "core/engine/WAVEncoder.h"
#include "platform/audio/AudioRecorder.h"
#include "platform/audio/InputGainBooster.h"
#include "platform/audio/OutputMuter.h"
#include "platform/audio/SavedDeviceState.h"
#include "platform/audio/VolumeDucker.h"
#include "platform/pulse/PulseAudioDevices.h"
#include "platform/pulse/PulseCapture.h"
#include "platform/tests/pulse/PulseServer.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::PulseServer;

// Reads the whole file as bytes; a missing file gives no bytes, and the result is whatever
// WAVEncoder::decode makes of them.
std::optional<AudioClip> readWav(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return WAVEncoder::decode(bytes);
}

// Largest absolute sample, or 0 for an empty list.
float peakOf(const std::vector<float>& samples)
{
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

// Sum of squares in double, so a long clip keeps its precision; only the ratio of two such sums is
// checked.
double energyOf(const std::vector<float>& samples)
{
    double sum = 0;
    for (float s : samples)
        sum += static_cast<double>(s) * s;
    return sum;
}

// Waits for a value handed over from another thread.
template <typename T>
class Mailbox {
public:
    // Values queue up, so a put that comes before take is not lost.
    void put(T value)
    {
        std::lock_guard lock(mutex_);
        values_.push_back(std::move(value));
        changed_.notify_all();
    }
    // Hands out the oldest value, waiting up to the given seconds. The predicate returns at once
    // when a value is already there and ignores spurious wake-ups. A time-out gives nothing.
    std::optional<T> take(double seconds)
    {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return !values_.empty(); }))
            return std::nullopt;
        T value = std::move(values_.front());
        values_.erase(values_.begin());
        return value;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<T> values_;
};

class PulseBackendTest : public ::testing::Test {
protected:
    // One daemon serves the whole suite. If it fails to start, nothing else is prepared and SetUp
    // fails each test.
    static void SetUpTestSuite()
    {
        server = new PulseServer;
        if (!server->ready())
            return;
        // A spoken Russian phrase as the virtual microphone will hear it.
        const auto raw = server->folder / "phrase-raw.wav";
        phrase = server->folder / "phrase.wav";
        // espeak-ng speaks the phrase and sox turns it into 16 kHz mono 16-bit. If either tool is
        // missing the file stays absent, and the recording test stops at its first assertion.
        test::runProgram({"espeak-ng", "-v", "ru", "-w", raw.string(), "Проверка микрофона, раз, два, три"});
        test::runProgram({"sox", raw.string(), "-r", "16000", "-c", "1", "-b", "16", phrase.string()});
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server && server->ready()) << "the PulseAudio daemon did not start"; }

    // Both helpers return pactl's raw text for hasPercent to search.
    static std::string sourceVolume(const std::string& name) { return PulseServer::pactl({"get-source-volume", name}); }
    static std::string sinkVolume(const std::string& name) { return PulseServer::pactl({"get-sink-volume", name}); }
    // The percent must have a space on each side, so 80 does not match inside " 180% ".
    static bool hasPercent(const std::string& pactlOutput, int percent)
    {
        // Built piece by piece: g++ 12 at -O3 takes " " + std::to_string(…)
        // for an overlapping copy (a false -Wrestrict) and stops Release builds.
        std::string needle = " ";
        needle.append(std::to_string(percent)).append("% ");
        return pactlOutput.find(needle) != std::string::npos;
    }

    static inline PulseServer* server = nullptr;
    static inline fs::path phrase;
    // Each test gets a new connection, and devices and capture share it. They are declared after
    // it, so it exists before they are built.
    std::shared_ptr<pulse::PulseConnection> connection = std::make_shared<pulse::PulseConnection>();
    pulse::PulseAudioDevices devices{connection};
    pulse::PulseCapture capture{connection};
};

TEST_F(PulseBackendTest, ListsMicrophonesAndDefaults)
{
    auto inputs = devices.inputDevices();
    ASSERT_EQ(inputs.size(), 1u) << "monitors of outputs are not microphones";
    EXPECT_EQ(inputs[0].uid, "mic");
    EXPECT_FALSE(inputs[0].name.empty());
    EXPECT_EQ(devices.defaultInput(), inputs[0].id);
    EXPECT_EQ(devices.current(std::nullopt), inputs[0]);
    auto output = devices.defaultOutput();
    ASSERT_TRUE(output);
    EXPECT_EQ(output->uid, "out");
    EXPECT_EQ(devices.outputDeviceID("out"), output->id);
    // Only the stability of the lookup is checked; the test does not know the sink's id.
    EXPECT_EQ(devices.outputDeviceID("mic_in"), devices.outputDeviceID("mic_in")); // a sink too
    EXPECT_FALSE(devices.outputDeviceID("nowhere"));
    EXPECT_TRUE(devices.hasInputVolume(inputs[0].id));
}

TEST_F(PulseBackendTest, BoostDuckAndMuteAreSetAndUndoneAsPactlSeesThem)
{
    // Known starting levels, because the daemon is shared and earlier tests may have changed them.
    PulseServer::pactl({"set-source-volume", "mic", "50%"});
    PulseServer::pactl({"set-sink-volume", "out", "60%"});
    PulseServer::pactl({"set-sink-mute", "out", "0"});
    DefaultsStore store(server->folder / "config/orvane/defaults.json");

    InputGainBooster booster(devices, store);
    // nullopt selects the default input, and 0.8 sets it to 80 %.
    booster.boost(std::nullopt, 0.8f);
    EXPECT_TRUE(hasPercent(sourceVolume("mic"), 80)) << sourceVolume("mic");
    // The record is on disk before the change, for a crash to find.
    DefaultsStore reread(store.file());
    EXPECT_EQ(
        SavedDeviceState::load(reread, SavedDeviceState::savedInputVolumeKey), (SavedDeviceState::Record{"mic", 0.5}));
    booster.restore();
    EXPECT_TRUE(hasPercent(sourceVolume("mic"), 50)) << sourceVolume("mic");

    VolumeDucker ducker(devices, store);
    // Ducking scales the current volume: 60 % × 0.25 = 15 %.
    ducker.duck(0.25f);
    EXPECT_TRUE(hasPercent(sinkVolume("out"), 15)) << sinkVolume("out");
    ducker.restore();
    EXPECT_TRUE(hasPercent(sinkVolume("out"), 60)) << sinkVolume("out");

    OutputMuter muter(devices, store);
    muter.mute();
    EXPECT_EQ(PulseServer::pactl({"get-sink-mute", "out"}), "Mute: yes\n");
    muter.restore();
    EXPECT_EQ(PulseServer::pactl({"get-sink-mute", "out"}), "Mute: no\n");
    // Each restore removes its own record, which leaves the store empty.
    EXPECT_EQ(store.snapshot(), json::Value::object());

    // What a crash leaves behind is undone at the next start.
    SavedDeviceState::save(store, SavedDeviceState::duckedOutputVolumeKey, "out", 0.7);
    SavedDeviceState::save(store, SavedDeviceState::mutedOutputKey, "out", 1);
    PulseServer::pactl({"set-sink-mute", "out", "1"});
    VolumeDucker::repairAfterCrash(devices, store);
    OutputMuter::repairAfterCrash(devices, store);
    EXPECT_TRUE(hasPercent(sinkVolume("out"), 70)) << sinkVolume("out");
    EXPECT_EQ(PulseServer::pactl({"get-sink-mute", "out"}), "Mute: no\n");
    EXPECT_EQ(store.snapshot(), json::Value::object());
}

TEST_F(PulseBackendTest, ReportsANewMicrophone)
{
    // Handlers stay for the connection's life, longer than this test's body.
    auto changes = std::make_shared<Mailbox<int>>();
    devices.observeChanges([changes] { changes->put(1); });
    // load-module prints the new module's index, and its first line is used below to unload the
    // module.
    auto module = PulseServer::pactl({"load-module", "module-null-source", "source_name=extra"});
    ASSERT_FALSE(module.empty());
    // Waits up to 5 s for a change to be reported.
    EXPECT_TRUE(changes->take(5)) << "no change reported";
    auto inputs = devices.inputDevices();
    EXPECT_TRUE(std::any_of(inputs.begin(), inputs.end(), [](auto& d) { return d.uid == "extra"; }));
    PulseServer::pactl({"unload-module", module.substr(0, module.find('\n'))});
}

TEST_F(PulseBackendTest, RecordsTheSpokenPhraseAt16kHz)
{
    auto expected = readWav(phrase);
    ASSERT_TRUE(expected) << "espeak-ng and sox made no phrase";
    // The microphone and the monitor it is remapped from are both set to 100 %, so the samples
    // arrive unscaled.
    PulseServer::pactl({"set-source-volume", "mic", "100%"});
    PulseServer::pactl({"set-source-volume", "mic_in.monitor", "100%"});
    ManualScheduler timers;
    AudioRecorder recorder(capture, devices, timers);
    const auto backup = server->folder / "take.wav";
    recorder.start("mic", backup, SystemClock::shared().uptime());
    ASSERT_TRUE(PulseServer::playIntoMicrophone(phrase));
    test::waitUntil(0.3, [] { return false; }); // the last fragments on their way
    auto clip = recorder.stop();
    // Waits for the recorder to go idle before the backup file is read below.
    recorder.waitUntilIdle();

    EXPECT_EQ(clip.sampleRate, 16000);
    // The recording is at least the phrase's length, since it starts before playback, and at most
    // 3 s longer, since it ends after the short pause.
    EXPECT_GE(clip.duration(), expected->duration());
    EXPECT_LT(clip.duration(), expected->duration() + 3);
    // The same samples, found where they start: level and energy as spoken.
    EXPECT_NEAR(peakOf(clip.samples), peakOf(expected->samples), 0.01);
    EXPECT_NEAR(energyOf(clip.samples) / energyOf(expected->samples), 1.0, 0.02);
    // Finds the index of the first sample louder than 0.02. Comparing from each onset cancels the
    // silence recorded before playback began.
    auto start = [](const std::vector<float>& s) {
        return std::find_if(s.begin(), s.end(), [](float v) { return std::fabs(v) > 0.02f; }) - s.begin();
    };
    const auto a = start(clip.samples), b = start(expected->samples);
    std::size_t differing = 0;
    // Compares only where both clips still have samples after their onsets; every difference above
    // 0.001 counts.
    for (std::size_t i = 0; i + b < expected->samples.size() && i + a < clip.samples.size(); ++i)
        if (std::fabs(clip.samples[i + a] - expected->samples[i + b]) > 0.001f)
            ++differing;
    EXPECT_EQ(differing, 0u) << "the recording differs from what was played";

    auto saved = readWav(backup);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->samples.size(), clip.samples.size()) << "the backup holds the whole take";
}

TEST_F(PulseBackendTest, UnloadingTheMicrophoneRestartsTheTake)
{
    Mailbox<bool> restarts; // outlives the recorder that reports into it
    ManualScheduler timers;
    AudioRecorder recorder(capture, devices, timers);
    recorder.setOnDeviceChange([&](bool restarted) { restarts.put(restarted); });
    recorder.start("mic", std::nullopt, 0);
    // Waits for samples so the take is surely running before its device is removed.
    ASSERT_TRUE(test::waitUntil(60, [&] { return !recorder.currentSamples().empty(); }));

    auto modules = PulseServer::pactl({"list", "short", "modules"});
    // The module's index is the text at the start of its line, up to the tab; for example,
    // "12\tmodule-remap-source…" gives "12".
    auto line = modules.find("module-remap-source");
    ASSERT_NE(line, std::string::npos);
    auto begin = modules.rfind('\n', line);
    auto index = modules.substr(begin == std::string::npos ? 0 : begin + 1);
    index = index.substr(0, index.find('\t'));
    PulseServer::pactl({"unload-module", index});
    auto restarted = restarts.take(5);
    ASSERT_TRUE(restarted) << "no restart after the microphone went away";
    EXPECT_TRUE(*restarted);
    // Sample count after the restart; growth past it shows that recording continued.
    const auto before = recorder.currentSamples().size();
    EXPECT_TRUE(test::waitUntil(60, [&] { return recorder.currentSamples().size() > before; }))
        << "recording goes on from the default input";
    recorder.stop();

    // Recreates a source named mic from mic_in.monitor and makes it the default for later tests
    // that use the shared daemon.
    PulseServer::pactl({"load-module", "module-remap-source", "source_name=mic", "master=mic_in.monitor"});
    PulseServer::pactl({"set-default-source", "mic"});
}

TEST_F(PulseBackendTest, AMissingServerIsAnUnavailableEngineNotAHang)
{
    const std::string real = std::getenv("PULSE_SERVER");
    ::setenv("PULSE_SERVER", ("unix:" + (server->folder / "nobody-here").string()).c_str(), 1);
    // This connection is built while PULSE_SERVER names a socket with no server behind it.
    auto lonely = std::make_shared<pulse::PulseConnection>();
    ::setenv("PULSE_SERVER", real.c_str(), 1);
    pulse::PulseAudioDevices noDevices(lonely);
    pulse::PulseCapture noCapture(lonely);
    ::setenv("PULSE_SERVER", ("unix:" + (server->folder / "nobody-here").string()).c_str(), 1);
    ManualScheduler timers;
    AudioRecorder recorder(noCapture, noDevices, timers);
    const auto began = std::chrono::steady_clock::now();
    try {
        recorder.start(std::nullopt, std::nullopt, 0);
        ADD_FAILURE() << "start did not fail";
    } catch (const OrvaneError& error) {
        // The start must fail with the engineUnavailable case; any other kind fails the check.
        EXPECT_EQ(error.kind(), OrvaneError::Case::engineUnavailable);
    }
    EXPECT_TRUE(noDevices.inputDevices().empty());
    EXPECT_FALSE(noDevices.defaultOutput());
    ::setenv("PULSE_SERVER", real.c_str(), 1);
    // A hang, not a slow answer: far above the connection's 2 s time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(30));
}

} // namespace
} // namespace orvane
