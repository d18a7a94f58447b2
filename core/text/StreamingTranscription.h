#pragma once

// A streaming recognizer hears the audio as it comes and keeps revising a
// partial transcript; the live preview shows its revisions.

#include <memory>
#include <span>
#include <stop_token>

#include "core/engine/Transcript.h"
#include "core/engine/TranscriptionEngine.h"
#include "core/text/AsyncStream.h"
#include "core/text/LiveResults.h"

namespace orvane {

// A running streaming recognition. feed() may be called from the audio thread
// while updates() is consumed elsewhere; implementations guard their state.
class StreamingTranscriptionSession {
public:
    virtual ~StreamingTranscriptionSession() = default;

    // Every revision of the partial result, in order; finished when the session ends.
    virtual AsyncStream<PartialTranscript>& updates() = 0;
    // Appends 16 kHz mono samples; never fails.
    virtual void feed(std::span<const float> samples) = 0;
    // Ends the input and gives the final result; throws OrvaneError.
    virtual Transcript finish(std::stop_token stop) = 0;
    // Stops at once; no result is delivered.
    virtual void cancel() = 0;
};

class StreamingTranscriptionEngine : public TranscriptionEngine {
public:
    // Throws OrvaneError when the recognizer cannot start.
    virtual std::unique_ptr<StreamingTranscriptionSession> startStreaming(
        const TranscriptionOptions& options, std::stop_token stop)
        = 0;
};

} // namespace orvane
