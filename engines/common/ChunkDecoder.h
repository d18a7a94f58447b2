#pragma once

#include <optional>
#include <span>
#include <stop_token>
#include <string>

#include "core/text/LiveChunkedTranscription.h"

namespace orvane {

// What one decoded chunk gave.
struct ChunkDecoding {
    std::string text;
    std::optional<std::string> language; // the language the decoder detected

    friend bool operator==(const ChunkDecoding&, const ChunkDecoding&) = default;
};

// An engine that can decode single chunks of a recording, driven by the
// decode-while-recording session.
class ChunkDecoder : public LiveChunkedEngine {
public:
    // `audio`: 16 kHz mono samples as the chunk packer lays them out (a 0.1 s
    // silent pad, the speech pieces with 0.3 s of silence between them, another
    // pad); `speechSeconds`: seconds of actual speech in it; `previous`: the
    // text of the chunk before, absent for the first; `label` names the chunk
    // in log lines. Throws OrvaneError.
    virtual ChunkDecoding decodeChunk(std::span<const float> audio, double speechSeconds,
        const std::optional<std::string>& previous, const TranscriptionOptions& options, const std::string& label,
        std::stop_token stop)
        = 0;
    // Whether the session should decode the growing last chunk speculatively.
    virtual bool decodesOnTrial() const = 0;
};

} // namespace orvane
