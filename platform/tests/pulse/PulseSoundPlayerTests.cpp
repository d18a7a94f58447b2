// The sound cues played through a real PulseAudio daemon started for these
// tests, heard on the monitor of a null sink.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include "platform/audio/SoundCues.h"
#include "platform/pulse/PulseCapture.h"
#include "platform/pulse/PulseConnection.h"
#include "platform/pulse/PulseSoundPlayer.h"
#include "platform/tests/pulse/PulseServer.h"
#include "core/tests/support/ScopedEnv.h"

namespace orvane {
namespace {

using test::pause;
using test::PulseServer;
using Clock = std::chrono::steady_clock;

double uptime()
{
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Records the monitor of the sink "cues" (48 kHz mono, like the cues) from
// construction until `stop`, with the uptime at which each sample was heard.
class MonitorRecording {
public:
    MonitorRecording()
    {
        engine_->setDevice("cues.monitor");
        engine_->inputFormat();
        engine_->start(
            0,
            [this](const CaptureBuffer& buffer) {
                std::lock_guard lock(mutex_);
                marks_.emplace_back(samples_.size(), buffer.hostTime.value_or(uptime()));
                for (float s : buffer.samples)
                    samples_.push_back(static_cast<std::int16_t>(std::lround(s * 32768)));
            },
            [] {});
        // An idle null sink renders in blocks of 2 s; once it is suspended and
        // resumed it follows the recorder's low latency.
        PulseServer::pactl({"suspend-sink", "cues", "1"});
        PulseServer::pactl({"suspend-sink", "cues", "0"});
    }

    std::vector<std::int16_t> stop()
    {
        engine_->stop();
        std::lock_guard lock(mutex_);
        return samples_;
    }
    // When the sample at `index` was heard.
    double timeOf(std::size_t index)
    {
        std::lock_guard lock(mutex_);
        auto mark = std::prev(std::upper_bound(marks_.begin(), marks_.end(), std::pair(index, 1e300)));
        return mark->second + static_cast<double>(index - mark->first) / SoundCues::sampleRate;
    }

private:
    std::shared_ptr<pulse::PulseConnection> connection_ = std::make_shared<pulse::PulseConnection>();
    pulse::PulseCapture capture_{connection_};
    std::unique_ptr<CaptureEngine> engine_ = capture_.makeEngine();
    std::mutex mutex_;
    std::vector<std::int16_t> samples_;
    std::vector<std::pair<std::size_t, double>> marks_; // first sample of each buffer, and when it was heard
};

int peakOf(const std::vector<std::int16_t>& samples)
{
    int peak = 0;
    for (auto s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

std::size_t firstAbove(const std::vector<std::int16_t>& samples, int level)
{
    return static_cast<std::size_t>(std::find_if(samples.begin(), samples.end(), [level](auto s) {
        return std::abs(s) > level;
    }) - samples.begin());
}

// Power of one frequency over all the samples (Goertzel), per sample.
double powerAt(const std::vector<std::int16_t>& samples, double hz)
{
    double re = 0, im = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double angle = 6.283185307179586 * hz * static_cast<double>(i) / SoundCues::sampleRate;
        re += samples[i] * std::cos(angle);
        im += samples[i] * std::sin(angle);
    }
    return (re * re + im * im) / static_cast<double>(samples.size());
}

class PulseSoundPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new PulseServer;
        if (!server->ready())
            return;
        // A sink in the cues' own format: what is played is what is heard,
        // sample for sample.
        PulseServer::pactl(
            {"load-module", "module-null-sink", "sink_name=cues", "rate=48000", "channels=1", "format=s16le"});
        PulseServer::pactl({"set-default-sink", "cues"});
        PulseServer::pactl({"set-sink-volume", "cues", "100%"});
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server && server->ready()) << "the PulseAudio daemon did not start"; }

    static bool noStreamLeft(double seconds)
    {
        return test::waitUntil(seconds, [] { return PulseServer::pactl({"list", "short", "sink-inputs"}).empty(); });
    }

    static inline PulseServer* server = nullptr;
    std::shared_ptr<pulse::PulseConnection> connection = std::make_shared<pulse::PulseConnection>();
};

TEST_F(PulseSoundPlayerTest, EachCueIsHeardAtOnceAsMadeAtTheAskedVolume)
{
    const struct {
        const char* name;
        float volume;
    } plays[] = {{"Tink", 0.35f}, {"Pop", 0.35f}, {"Bottle", 0.35f}, {"Basso", 0.35f}, {"Tink", 1.0f}};
    pulse::PulseSoundPlayer player(connection);
    for (const auto& play : plays) {
        SCOPED_TRACE(std::string(play.name) + " at " + std::to_string(play.volume));
        const auto cue = SoundCues::render(play.name, play.volume);
        MonitorRecording recording;
        const double asked = uptime();
        player.play(play.name, play.volume);
        // A play that waited for the server would last as long as its cue.
        EXPECT_LT(uptime() - asked, static_cast<double>(cue.size()) / SoundCues::sampleRate / 2)
            << "play waited for the server";
        pause(static_cast<double>(cue.size()) / SoundCues::sampleRate + 0.4);
        const auto heard = recording.stop();
        EXPECT_TRUE(noStreamLeft(2)) << "the cue's stream did not end";

        EXPECT_NEAR(peakOf(heard), std::lround(play.volume * SoundCues::peakLevel * 32767), 2);
        const auto start = firstAbove(heard, 100);
        ASSERT_LT(start, heard.size()) << "nothing heard";
        const auto offset = firstAbove(cue, 100);
        ASSERT_GE(start, offset) << "the start of the cue was lost";
        const auto begin = start - offset;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < cue.size() && begin + i < heard.size(); ++i)
            if (std::abs(heard[begin + i] - cue[i]) > 2)
                ++differing;
        EXPECT_EQ(differing, 0u) << "what was heard differs from the cue";
        const auto end = std::min(heard.size(), begin + cue.size());
        EXPECT_TRUE(std::all_of(heard.begin() + static_cast<long>(end), heard.end(), [](auto s) {
            return std::abs(s) <= 2;
        })) << "sound after the cue ended";
        // Heard at once; the start sound is over about when other sound is
        // quieted, 300 ms after it was asked for. The limits leave room for a
        // sanitizer build sharing the machine with the rest of the suite
        // (30-80 ms to the first sample when the machine is quiet).
        EXPECT_LT(recording.timeOf(begin) - asked, 0.25);
        if (std::string_view(play.name) == "Tink") {
            EXPECT_LT(recording.timeOf(end) - asked, 0.4);
        }
    }
}

TEST_F(PulseSoundPlayerTest, OverlappingCuesAreHeardTogetherAndEveryStreamEnds)
{
    pulse::PulseSoundPlayer player(connection);
    {
        MonitorRecording recording;
        player.play("Basso", 0.35f);
        player.play("Tink", 0.35f);
        pause(1.2);
        const auto heard = recording.stop();
        const auto basso = SoundCues::render("Basso", 0.35f);
        const auto tink = SoundCues::render("Tink", 0.35f);
        // Both are there, and mixed rather than one after the other: the
        // sound lasts about as long as the longer one.
        EXPECT_GT(powerAt(heard, 2200), 0.1 * powerAt(tink, 2200) * tink.size() / heard.size());
        EXPECT_GT(powerAt(heard, 146.83), 0.1 * powerAt(basso, 146.83) * basso.size() / heard.size());
        const auto first = firstAbove(heard, 100);
        const auto last = heard.size()
            - static_cast<std::size_t>(
                std::find_if(heard.rbegin(), heard.rend(), [](auto s) { return std::abs(s) > 100; }) - heard.rbegin());
        ASSERT_LT(first, last);
        EXPECT_LT(last - first, basso.size() + tink.size() / 2);
        EXPECT_GT(last - first, basso.size() * 9 / 10);
    }
    // A burst never holds up the caller (one that waited would last as long
    // as its cues), and leaves nothing behind.
    const double burst = 15
        * static_cast<double>(SoundCues::render("Pop", 0.35f).size() + SoundCues::render("Tink", 0.35f).size())
        / SoundCues::sampleRate;
    const auto asked = Clock::now();
    for (int i = 0; i < 30; ++i)
        player.play(i % 2 ? "Pop" : "Tink", 0.35f);
    player.play("Glass", 0.35f); // no such cue
    EXPECT_LT(Clock::now() - asked, std::chrono::duration<double>(burst / 2));
    EXPECT_TRUE(test::waitUntil(2, [] { return !PulseServer::pactl({"list", "short", "sink-inputs"}).empty(); }));
    EXPECT_TRUE(noStreamLeft(5)) << PulseServer::pactl({"list", "short", "sink-inputs"});
}

using test::ScopedEnv;

TEST_F(PulseSoundPlayerTest, WithoutAServerNothingPlaysAndNothingWaits)
{
    // A connection whose time-out is long: whatever waited for the server
    // would wait that long.
    const double timeout = 60;
    ScopedEnv nowhere("PULSE_SERVER", "unix:" + (server->folder / "nobody-here").string());
    const auto began = Clock::now();
    {
        pulse::PulseSoundPlayer player(std::make_shared<pulse::PulseConnection>(timeout));
        for (auto name : {"Tink", "Pop", "Bottle", "Basso"})
            player.play(name, 0.35f);
        EXPECT_LT(Clock::now() - began, std::chrono::duration<double>(timeout / 4));
    }
    EXPECT_LT(Clock::now() - began, std::chrono::duration<double>(timeout / 2))
        << "a missing server held up the player";
}

TEST_F(PulseSoundPlayerTest, AServerThatNeverAnswersDropsLateCuesAndDoesNotHoldUpTheEnd)
{
    // A socket that takes connections into its backlog and never speaks.
    const auto path = (server->folder / "silent").string();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 16), 0);
    auto attempts = [&] {
        int count = 0;
        for (int accepted; (accepted = ::accept(listener, nullptr, nullptr)) >= 0; ++count)
            ::close(accepted);
        return count;
    };

    ScopedEnv silent("PULSE_SERVER", "unix:" + path);
    // Long enough that a play waiting for the attempt shows plainly.
    const double timeout = 2;
    auto player = std::make_unique<pulse::PulseSoundPlayer>(std::make_shared<pulse::PulseConnection>(timeout));
    auto asked = Clock::now();
    for (int i = 0; i < 5; ++i)
        player->play("Tink", 0.35f);
    EXPECT_LT(Clock::now() - asked, std::chrono::duration<double>(timeout / 2)) << "a play waited for the attempt";
    pause(timeout + 0.7);
    EXPECT_EQ(attempts(), 1) << "cues that waited out the first attempt were still tried";

    // Ending while a connection attempt hangs waits for that attempt at most.
    player->play("Pop", 0.35f);
    pause(0.1);
    asked = Clock::now();
    player.reset();
    EXPECT_LT(Clock::now() - asked, std::chrono::duration<double>(2 * timeout)) << "more than the one attempt";
    EXPECT_EQ(attempts(), 1);
    ::close(listener);
}

} // namespace
} // namespace orvane
