#pragma once

#include <stop_token>
#include <string>

#include "core/engine/AudioClip.h"
#include "core/engine/Transcript.h"

namespace orvane {

// A speech engine. Engines are shared between threads: implementations must be
// safe to call from any thread. Failures are thrown as OrvaneError; a stopped
// token gives OrvaneError::cancelled().
class TranscriptionEngine {
public:
    virtual ~TranscriptionEngine() = default;

    virtual std::string id() const = 0;
    virtual std::string displayName() const = 0;
    virtual bool isLocal() const = 0;

    // Loads what the engine needs before the first recognition.
    virtual void prepare(std::stop_token) { }
    virtual Transcript transcribe(const AudioClip& clip, const TranscriptionOptions& options, std::stop_token stop) = 0;
    // Releases what prepare() loaded; never fails.
    virtual void unload() { }
};

} // namespace orvane
