#pragma once

// ElevenLabs' speech client: one multipart upload of the clip as WAV to
// "speech-to-text". Dictionary terms are not sent.

#include <memory>
#include <stop_token>
#include <string>

#include "cloud/APIAccess.h"
#include "cloud/HTTPSession.h"
#include "cloud/KeyProvider.h"
#include "engine/TranscriptionEngine.h"

namespace orvane {

class ElevenLabsSTT final : public TranscriptionEngine {
public:
    // A null session means the shared one. `access` is ElevenLabs'; tests
    // point it at a loopback server.
    ElevenLabsSTT(std::string model, KeyProvider key, std::shared_ptr<const HTTPSession> session,
        APIAccess access = APIAccess::elevenLabs());

    std::string id() const override { return "cloud.elevenlabs"; }
    std::string displayName() const override { return "ElevenLabs · " + model_; }
    bool isLocal() const override { return false; }
    const std::string& model() const { return model_; }
    const APIAccess& access() const { return access_; }
    const std::shared_ptr<const HTTPSession>& session() const { return session_; }

    Transcript transcribe(const AudioClip& clip, const TranscriptionOptions& options, std::stop_token stop) override;

private:
    std::string model_;
    KeyProvider key_;
    std::shared_ptr<const HTTPSession> session_;
    APIAccess access_;
};

} // namespace orvane
