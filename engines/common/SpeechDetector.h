#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace orvane {

// One created voice-activity detector of the on-device speech toolkit. Used by
// one segmentation at a time.
class SpeechDetector {
public:
    // A speech stretch in seconds from the start of the samples; may reach
    // before 0 or past the end once padded.
    struct Segment {
        double start = 0;
        double end = 0;

        friend bool operator==(const Segment&, const Segment&) = default;
    };

    virtual ~SpeechDetector() = default;

    // The speech stretches of 16 kHz mono samples, in order. Throws on failure.
    virtual std::vector<Segment> segment(std::span<const float> samples) = 0;
};

// Creates a detector; throws on failure.
using SpeechDetectorFactory = std::function<std::unique_ptr<SpeechDetector>()>;

} // namespace orvane
