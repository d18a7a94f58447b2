#pragma once

// A recogniser that hears 16 kHz mono audio in pieces and says what it has
// heard so far: the system recogniser's decoder, or a fake in tests. Not
// thread-safe: one caller at a time.

#include <functional>
#include <memory>
#include <span>
#include <string>

namespace orvane {

class IncrementalRecognizer {
public:
    virtual ~IncrementalRecognizer() = default;

    // Begins an utterance.
    virtual void start() = 0;
    // Hears more of it. Throws OrvaneError on a recogniser failure.
    virtual void process(std::span<const float> samples) = 0;
    // Whether the recogniser currently hears speech.
    virtual bool inSpeech() const = 0;
    // The best text of the utterance so far (possibly empty).
    virtual std::string hypothesis() = 0;
    // Ends the utterance; hypothesis() then gives its final text.
    virtual void end() = 0;
    // Begins a new stream of speech (another recording): what the recogniser
    // learnt of the one before (its noise level, its times) is not carried over.
    virtual void startStream() { }
};

// Makes a recogniser for a locale. Throws OrvaneError.
using RecognizerFactory = std::function<std::unique_ptr<IncrementalRecognizer>(const std::string& locale)>;

} // namespace orvane
