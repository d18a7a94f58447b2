#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/engine/LanguageSet.h"

namespace orvane {

// One engine's result for one recognition.
struct Transcript {
    std::string text;
    std::string engineID;                        // a key of the engine catalog
    std::optional<std::string> detectedLanguage; // as reported by the engine or service
    double processingTime = 0;                   // seconds of wall-clock time
    std::optional<std::string> note;             // a remark of the engine
};

// What an engine is asked with.
struct TranscriptionOptions {
    LanguageSet language;           // empty = automatic detection
    std::vector<std::string> terms; // dictionary terms that bias recognition, in order
    bool useVAD = false;            // use the voice-activity gate of on-device engines

    friend bool operator==(const TranscriptionOptions&, const TranscriptionOptions&) = default;
};

} // namespace orvane
