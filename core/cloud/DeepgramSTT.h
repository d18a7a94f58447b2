#pragma once

// Deepgram's speech client: the clip as a WAV body to "listen", the options
// as query items, each escaped on its own.

#include <memory>
#include <set>
#include <stop_token>
#include <string>

#include "cloud/APIAccess.h"
#include "cloud/HTTPSession.h"
#include "cloud/KeyProvider.h"
#include "engine/TranscriptionEngine.h"

namespace orvane {

class DeepgramSTT final : public TranscriptionEngine {
public:
    // A null session means the shared one. `access` is Deepgram's; tests
    // point it at a loopback server.
    DeepgramSTT(std::string model, KeyProvider key, std::shared_ptr<const HTTPSession> session,
        APIAccess access = APIAccess::deepgram());

    // Languages that can be recognised together: when every chosen language is
    // among them, the service is asked for multilingual recognition.
    static const std::set<std::string>& mixable();
    // Terms beyond this count are not sent.
    static constexpr std::size_t maxKeyterms = 50;

    std::string id() const override { return "cloud.deepgram"; }
    std::string displayName() const override { return "Deepgram · " + model_; }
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
