#pragma once

// Plays one recording at a time on the default sound output: a new clip stops
// the one playing before it. Playback runs on its own; the player keeps it
// alive until it has played to its end or is stopped.

#include <vector>

namespace orvane {

class ClipPlayer {
public:
    virtual ~ClipPlayer() = default;
    // Mono samples in -1...1. Returns at once.
    virtual void play(std::vector<float> samples, double sampleRate) = 0;
    virtual void stop() = 0;
};

} // namespace orvane
