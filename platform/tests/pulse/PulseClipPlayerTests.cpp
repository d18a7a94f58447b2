// Recordings played through a real PulseAudio daemon started for these tests,
// heard on the monitor of a null sink: one at a time, each to its end.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/pulse/PulseCapture.h"
#include "platform/pulse/PulseClipPlayer.h"
#include "platform/pulse/PulseConnection.h"
#include "platform/tests/pulse/PulseServer.h"

namespace orvane {
namespace {

using test::pause;
using test::PulseServer;

// Sample rate of every clip and of the clips sink, in Hz.
constexpr double rate = 16000;

// Builds a 440 Hz sine at the given level; 2.5 s at 16000 Hz gives 40,000 samples.
std::vector<float> tone(double seconds, float level)
{
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = level * static_cast<float>(std::sin(6.283185307179586 * 440 * static_cast<double>(i) / rate));
    return samples;
}

// What the sink "clips" plays, from construction until `stop`.
class Monitor {
public:
    // Starts capturing from the monitor of the clips sink.
    Monitor()
    {
        engine_->setDevice("clips.monitor");
        engine_->inputFormat();
        engine_->start(
            0,
            [this](const CaptureBuffer& buffer) {
                std::lock_guard lock(mutex_);
                samples_.insert(samples_.end(), buffer.samples.begin(), buffer.samples.end());
            },
            [] {});
        PulseServer::pactl({"suspend-sink", "clips", "1"});
        PulseServer::pactl({"suspend-sink", "clips", "0"});
    }
    // Stops capture in the destructor's body, before the members are destroyed, so the callback no
    // longer touches samples_.
    ~Monitor() { engine_->stop(); }
    // The loudest sample heard so far.
    float peak()
    {
        std::lock_guard lock(mutex_);
        float peak = 0;
        for (float s : samples_)
            peak = std::max(peak, std::abs(s));
        return peak;
    }
    // How many samples were louder than `level`.
    std::size_t countAbove(float level)
    {
        std::lock_guard lock(mutex_);
        return static_cast<std::size_t>(
            std::count_if(samples_.begin(), samples_.end(), [level](float s) { return std::abs(s) > level; }));
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        samples_.clear();
    }

private:
    // The monitor's own connection, separate from the one the player uses.
    std::shared_ptr<pulse::PulseConnection> connection_ = std::make_shared<pulse::PulseConnection>();
    pulse::PulseCapture capture_{connection_};
    std::unique_ptr<CaptureEngine> engine_ = capture_.makeEngine();
    std::mutex mutex_;
    std::vector<float> samples_;
};

// Counts playback streams on the server; pactl's short list prints one line per stream.
std::size_t streams()
{
    const std::string list = PulseServer::pactl({"list", "short", "sink-inputs"});
    return static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n'));
}

class PulseClipPlayerTest : public ::testing::Test {
protected:
    // Adds a 16 kHz mono float null sink named clips, makes it the default and sets it to full
    // volume. The player, given no device, plays into it.
    static void SetUpTestSuite()
    {
        server = new PulseServer;
        if (!server->ready())
            return;
        PulseServer::pactl(
            {"load-module", "module-null-sink", "sink_name=clips", "rate=16000", "channels=1", "format=float32le"});
        PulseServer::pactl({"set-default-sink", "clips"});
        PulseServer::pactl({"set-sink-volume", "clips", "100%"});
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server && server->ready()) << "the PulseAudio daemon did not start"; }

    static inline PulseServer* server = nullptr;
    std::shared_ptr<pulse::PulseConnection> connection = std::make_shared<pulse::PulseConnection>();
};

TEST_F(PulseClipPlayerTest, AClipIsHeardWholeAndItsStreamEnds)
{
    pulse::PulseClipPlayer player(connection);
    Monitor monitor;
    // Longer than the server takes at once: the rest is fed as it asks.
    player.play(tone(2.5, 0.5f), rate);
    // Waits until the tone's peak of about 0.5 is heard; the upper bound next shows the level was
    // not raised.
    ASSERT_TRUE(test::waitUntil(60, [&] { return monitor.peak() > 0.4f; })) << "nothing heard";
    EXPECT_LT(monitor.peak(), 0.55f);
    EXPECT_TRUE(test::waitUntil(60, [] { return streams() == 0; })) << "the stream did not end";
    // A 440 Hz sine of 0.5 is above 0.3 for 59 % of its samples: 2.5 s of it
    // give about 23,600 of 40,000.
    pause(0.2);
    EXPECT_GT(monitor.countAbove(0.3f), 22000u) << "part of the clip was not heard";
    EXPECT_LT(monitor.countAbove(0.3f), 25000u);
}

TEST_F(PulseClipPlayerTest, ANewClipStopsThePreviousOneAndStopEndsIt)
{
    pulse::PulseClipPlayer player(connection);
    Monitor monitor;
    player.play(tone(30, 0.8f), rate);
    // The loud clip must be playing before the second play call, so replacing it is tested against
    // a live stream.
    ASSERT_TRUE(test::waitUntil(60, [&] { return monitor.peak() > 0.7f; }));
    player.play(tone(30, 0.2f), rate);
    // The loud clip goes; only the quiet one plays.
    ASSERT_TRUE(test::waitUntil(60, [] { return streams() == 1; }));
    // Waiting and then clearing drops what the loud clip left behind, so only the quiet clip is
    // measured.
    pause(0.5);
    monitor.clear();
    ASSERT_TRUE(test::waitUntil(60, [&] { return monitor.peak() > 0.15f; }));
    pause(0.5);
    // The bound 0.25 lies between the quiet clip's 0.2 and the loud clip's 0.8.
    EXPECT_LT(monitor.peak(), 0.25f) << "the first clip still plays";
    EXPECT_EQ(streams(), 1u);

    player.stop();
    EXPECT_TRUE(test::waitUntil(60, [] { return streams() == 0; }));
}

TEST_F(PulseClipPlayerTest, DestroyingThePlayerEndsItsPlayback)
{
    {
        pulse::PulseClipPlayer player(connection);
        player.play(tone(30, 0.5f), rate);
        ASSERT_TRUE(test::waitUntil(60, [] { return streams() == 1; }));
    }
    // Leaving the scope destroyed the player, and its stream must disappear.
    EXPECT_TRUE(test::waitUntil(60, [] { return streams() == 0; }));
}

} // namespace
} // namespace orvane
