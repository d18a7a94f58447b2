#pragma once

// ElevenLabs' speech client: one multipart upload of the clip as WAV to
// "speech-to-text". Dictionary terms are not sent.

#include <memory>
#include <stop_token>
#include <string>

#include "core/services/CloudSpeechClient.h"

namespace orvane {

class ElevenLabsSTT final : public CloudSpeechClient {
public:
    // A null session means the shared one. `access` is ElevenLabs'; tests
    // point it at a loopback server.
    ElevenLabsSTT(std::string model, KeyProvider key, std::shared_ptr<const HTTPSession> session,
        APIAccess access = APIAccess::elevenLabs());

    Transcript transcribe(const AudioClip& clip, const TranscriptionOptions& options, std::stop_token stop) override;
};

} // namespace orvane
