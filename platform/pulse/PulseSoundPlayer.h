#pragma once

// Plays the application's sound cues (platform/audio/SoundCues) on the
// default output. `play` only queues the cue and returns at once; a worker of
// its own reaches the sound server, and every cue gets a stream of its own
// that the server mixes with whatever else plays, so cues that overlap are
// heard together. A cue that waited more than 0.3 s for the worker (the
// server is slow to answer) is dropped rather than played late. Without a
// server nothing plays. Destruction waits at most for the connection's
// time-out; cues already on their way play to their end.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

namespace orvane::pulse {

class PulseConnection;

class PulseSoundPlayer {
public:
    explicit PulseSoundPlayer(std::shared_ptr<PulseConnection> connection);
    ~PulseSoundPlayer();
    PulseSoundPlayer(const PulseSoundPlayer&) = delete;
    PulseSoundPlayer& operator=(const PulseSoundPlayer&) = delete;

    // Any thread. `volume` is 0…1; a name without a cue plays nothing.
    void play(std::string_view name, float volume);

private:
    struct Request {
        std::string name;
        float volume = 0;
        std::chrono::steady_clock::time_point asked;
    };

    void run(std::stop_token stop);

    std::shared_ptr<PulseConnection> connection_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<Request> queue_; // under mutex_
    std::jthread worker_;       // last: stopped and joined first
};

} // namespace orvane::pulse
