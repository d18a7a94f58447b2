#pragma once

// Plays recordings on the default sound output, one at a time: a new clip
// stops the one playing before it, and `stop` ends the one playing. `play`
// returns at once; a worker of its own reaches the sound server, and the
// playback feeds the server as it asks, so a long recording is never handed
// over in one piece. A playback lives until it has played to its end (or was
// stopped, or the server went away). Without a server nothing plays.

#include <memory>
#include <vector>

#include "core/common/SerialQueue.h"
#include "platform/ClipPlayer.h"

namespace orvane::pulse {

class PulseConnection;

class PulseClipPlayer final : public ClipPlayer {
public:
    explicit PulseClipPlayer(std::shared_ptr<PulseConnection> connection);
    ~PulseClipPlayer() override;
    PulseClipPlayer(const PulseClipPlayer&) = delete;
    PulseClipPlayer& operator=(const PulseClipPlayer&) = delete;

    // Any thread.
    void play(std::vector<float> samples, double sampleRate) override;
    void stop() override;

    class Playback;

private:
    // On the worker: stops the clip playing, then starts these samples (none: only stops).
    void replace(std::vector<float> samples, double sampleRate);

    std::shared_ptr<PulseConnection> connection_;
    // The playback on its way, under the connection's lock; it clears this
    // when it ends.
    std::shared_ptr<Playback*> current_;
    SerialQueue worker_{"orvane.clipplayer"}; // last: ended first
};

} // namespace orvane::pulse
