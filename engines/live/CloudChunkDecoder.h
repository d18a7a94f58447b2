#pragma once

// A cloud speech client taking part in decoding while recording: every
// finished chunk goes up as a clip of its own. The OpenAI-style client is
// given the text of the chunk before (its tail ends the prompt); ElevenLabs'
// is not. A trial of the growing chunk would cost an upload, so none is made.
// Whole clips go to the client unchanged.

#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>

#include "core/common/Clock.h"
#include "engines/common/ChunkDecoder.h"
#include "engines/live/ChunkedLiveSession.h"

namespace orvane {

class CloudChunkDecoder final : public ChunkDecoder {
public:
    struct Services {
        SpeechTracking speechTracking;         // where speech is in a recording as it grows
        ChunkedLiveSession::Assemble assemble; // joins the chunk texts of a session
        const Clock* clock = nullptr;          // the system clock when none
    };

    // `client` is an OpenAICompatibleSTT or an ElevenLabsSTT.
    CloudChunkDecoder(std::shared_ptr<TranscriptionEngine> client, Services services);

    std::string id() const override { return client_->id(); }
    std::string displayName() const override { return client_->displayName(); }
    bool isLocal() const override { return false; }
    Transcript transcribe(const AudioClip& clip, const TranscriptionOptions& options, std::stop_token stop) override;

    // Uploads the chunk's 16 kHz samples; `speechSeconds` and `label` play no part.
    ChunkDecoding decodeChunk(std::span<const float> audio, double speechSeconds,
        const std::optional<std::string>& previous, const TranscriptionOptions& options, const std::string& label,
        std::stop_token stop) override;
    bool decodesOnTrial() const override { return false; }
    // The decoder must outlive the session.
    std::unique_ptr<LiveChunkedTranscription> startLive(const TranscriptionOptions& options) override;

private:
    std::shared_ptr<TranscriptionEngine> client_;
    Services services_;
};

} // namespace orvane
