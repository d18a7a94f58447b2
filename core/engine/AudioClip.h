#pragma once

#include <vector>

namespace orvane {

// Mono float samples, nominally in -1...1, with their sample rate.
struct AudioClip {
    std::vector<float> samples;
    double sampleRate = 16000;

    // Seconds; no guard against a zero rate.
    double duration() const { return static_cast<double>(samples.size()) / sampleRate; }
};

} // namespace orvane
