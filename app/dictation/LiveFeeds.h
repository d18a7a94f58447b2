#pragma once

// The two hand-overs of recorder samples to the live recognisers. The
// recorder's audio thread feeds both; the main thread attaches and detaches
// their sessions. Each feed guards its fields with its own lock.

#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "core/text/LiveChunkedTranscription.h"
#include "core/text/StreamingTranscription.h"

namespace orvane {

// Samples for the streaming preview. Its session is fed outside the lock.
class PreviewFeed {
public:
    // Counts and resets for a new recording.
    void reset();
    // The session hears what comes from now on; `offset` records where that is.
    void attach(std::shared_ptr<StreamingTranscriptionSession> session);
    // Takes the session out (the caller cancels it).
    std::shared_ptr<StreamingTranscriptionSession> take();
    // From the audio thread.
    void feed(std::span<const float> samples);
    std::size_t seen() const;
    std::size_t offset() const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<StreamingTranscriptionSession> session_;
    std::size_t seen_ = 0;
    std::size_t offset_ = 0;
};

// Samples for decoding while recording. Until a session is attached the
// samples since the microphone started are kept, so that the session hears
// the recording from its first sample. The session is fed under the lock, so
// that early and new samples never overtake one another.
class LiveFeed {
public:
    using Session = std::unique_ptr<LiveChunkedTranscription>;

    // Drops any session and starts keeping samples.
    void begin();
    // Hands the kept samples to the session in one call and lets it take over;
    // none just stops keeping.
    void attach(Session session);
    // Stops keeping; gives the session (or one still being switched to) back
    // to the caller.
    Session detach();
    // From the audio thread.
    void feed(std::span<const float> samples);
    std::size_t seen() const;

    // Replacing the session during a recording, in two steps so that the
    // recorder's take is never copied under this lock: `beginSwitch` parks the
    // new session, keeps what arrives from now on, and gives back the old
    // session and how many samples had passed; `completeSwitch` feeds the new
    // session those first samples (read from the take meanwhile), then what
    // was kept, and attaches it. A detach in between takes the parked session.
    struct Switch {
        Session old;
        std::size_t passed = 0;
    };
    Switch beginSwitch(Session replacement);
    void completeSwitch(std::span<const float> take);

private:
    mutable std::mutex mutex_;
    Session session_;
    Session parked_;
    std::size_t parkedPassed_ = 0;
    bool collecting_ = false;
    std::vector<float> early_;
    std::size_t seen_ = 0;
};

} // namespace orvane
