#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/text/ChunkPacker.h"

namespace orvane {

// Where speech is in one recording while it grows. The samples (16 kHz mono)
// go in as they arrive and the detector looks at each of them once, so a
// check of a long recording costs only the audio that came since the last
// one. Used from one thread at a time.
class SpeechTracker {
public:
    // A speech range that ended at least this many samples (1 s) before the
    // last sample heard is known for good.
    static constexpr std::int64_t settledSamples = 16000;

    virtual ~SpeechTracker() = default;

    // Hears the samples that came since the last call and answers the speech
    // ranges of everything heard so far: each range that ended at least
    // `settledSamples` before the last sample is there exactly as one pass
    // over all these samples finds it; later speech may be missing or still
    // grow. None when voice detection is unavailable (from then on).
    virtual std::optional<std::vector<ChunkPacker::Range>> hear(std::span<const float> samples) = 0;

    // Ends the recording: every speech range of all samples heard, exactly as
    // one pass over them finds it, or none. The tracker hears nothing more.
    virtual std::optional<std::vector<ChunkPacker::Range>> end() = 0;
};

// A tracker for a new recording.
using SpeechTracking = std::function<std::unique_ptr<SpeechTracker>()>;

} // namespace orvane
