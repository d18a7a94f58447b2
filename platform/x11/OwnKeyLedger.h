#pragma once

// Remembers the keys this process has just posted, so that the hotkey tap
// can tell them from the user's: X keeps no mark on a synthetic event. Each
// posted press or release is expected once as a raw event and, when a grab
// catches it, once as a grabbed event; expectations older than a second are
// dropped. Thread-safe.

#include <chrono>
#include <deque>
#include <mutex>

namespace orvane {

class OwnKeyLedger {
public:
    enum class Channel { raw, grabbed };

    void expect(unsigned xKeyCode, bool press);
    // True (and the expectation is used up) when the event is one of ours.
    bool take(unsigned xKeyCode, bool press, Channel channel);

private:
    struct Entry {
        unsigned keyCode;
        bool press;
        Channel channel;
        std::chrono::steady_clock::time_point at;
    };
    void dropStale();

    std::mutex mutex_;
    std::deque<Entry> entries_;
};

} // namespace orvane
