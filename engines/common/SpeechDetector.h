#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace orvane {

// One created voice-activity detector of the on-device speech toolkit. Used by
// one segmentation, or one recording being listened to, at a time.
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

    // Listening to one recording while it grows. `listen` hears the next
    // samples and answers the stretches found in everything heard so far: a
    // stretch that ended 1 s or more before the last sample is there as
    // `segment` of all these samples finds it, later speech may be missing
    // or still grow. `close` ends the recording and answers all its
    // stretches, as `segment` of all its samples does; the next `listen`
    // begins a new recording. Throw on failure. By default the samples are
    // kept and every answer segments all of them.
    virtual std::vector<Segment> listen(std::span<const float> samples);
    virtual std::vector<Segment> close();

private:
    std::vector<float> heard_; // the default's recording so far
};

// Creates a detector; throws on failure.
using SpeechDetectorFactory = std::function<std::unique_ptr<SpeechDetector>()>;

} // namespace orvane
