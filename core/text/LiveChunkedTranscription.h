#pragma once

// Decoding while recording: finished speech chunks are decoded with the
// accurate engine during the recording, so that little is left at the stop.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>

#include "core/engine/Transcript.h"
#include "core/engine/TranscriptionEngine.h"
#include "core/text/LiveResults.h"

namespace orvane {

// A running decode-while-recording session. feed() is called from the audio
// side while decoding runs in the background; implementations guard their state.
class LiveChunkedTranscription {
public:
    using ProgressHandler = std::function<void(const LiveProgress&)>;

    virtual ~LiveChunkedTranscription() = default;

    // The id of the engine that decodes.
    virtual std::string engineID() const = 0;
    // Appends 16 kHz mono samples and schedules decoding; never fails.
    virtual void feed(std::span<const float> samples) = 0;
    // Decodes what is left and gives the joined text of all chunks. `recording`
    // is the whole final recording when the caller has it. Throws OrvaneError.
    virtual Transcript finish(std::optional<std::span<const float>> recording, std::stop_token stop) = 0;
    // Stops decoding; no result is delivered.
    virtual void cancel() = 0;
    // Called, from any thread, whenever more of the recording has been decoded;
    // an empty handler means none.
    virtual ProgressHandler onProgress() const = 0;
    virtual void setOnProgress(ProgressHandler handler) = 0;
    // A short text about the session's work: how many chunks were ready before the stop.
    virtual std::string report() const = 0;
};

class LiveChunkedEngine : public TranscriptionEngine {
public:
    virtual std::unique_ptr<LiveChunkedTranscription> startLive(const TranscriptionOptions& options) = 0;
};

} // namespace orvane
