#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "core/common/Clock.h"
#include "core/text/ChunkPacker.h"
#include "engines/common/SpeechDetector.h"
#include "engines/common/SpeechTracker.h"

namespace orvane {

// Where in a recording is there speech? The voice-activity gate of the
// on-device engines: speech stretches as sample ranges, or none when voice
// detection is unavailable. A failure writes one warning and pauses the gate
// for 60 s, during which every call answers none at once without trying; a
// broken detector thus costs one attempt per minute. Safe to call from any
// thread; segmentations run one at a time. A recording that grows is tracked
// on a detector of its own.
class SpeechGate {
public:
    static constexpr double retryPauseSeconds = 60;
    static constexpr double sampleRate = 16000;

    // The pause is measured on the clock's uptime; the clock outlives the gate.
    SpeechGate(SpeechDetectorFactory makeDetector, const Clock& clock);

    // The speech ranges of 16 kHz mono samples, in the detector's order, each
    // within 0 … samples.size() (an empty list when there is no speech), or
    // none when the detector cannot be created or fails. Never throws.
    std::optional<std::vector<ChunkPacker::Range>> speechRanges(std::span<const float> samples);

    // A tracker of one recording, on a detector of its own made when it first
    // hears samples. It answers none from then on when the gate pauses at
    // that moment, or when its detector cannot be made or fails (which
    // pauses the gate). The gate outlives its trackers.
    std::unique_ptr<SpeechTracker> track();

    // A detector segment in seconds as a sample range of n samples: both ends
    // truncated toward zero, the lower clamped to 0 … n, the upper to lower … n.
    static ChunkPacker::Range range(const SpeechDetector::Segment& segment, std::int64_t n);

private:
    class Tracker;

    void pause(const std::string& description);
    bool paused();
    // A new detector, or none when it cannot be made (which pauses the gate).
    std::unique_ptr<SpeechDetector> made();

    SpeechDetectorFactory makeDetector_;
    const Clock& clock_;

    std::mutex mutex_; // guards the two fields below, never held during a detector call
    std::shared_ptr<SpeechDetector> vad_;
    std::optional<double> retryAfter_;

    std::mutex detectorMutex_; // one segmentation at a time
};

} // namespace orvane
