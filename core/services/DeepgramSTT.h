#pragma once

// Deepgram's speech client: the clip as a WAV body to "listen", the options
// as query items, each escaped on its own.

#include <memory>
#include <set>
#include <stop_token>
#include <string>

#include "core/services/CloudSpeechClient.h"

namespace orvane {

class DeepgramSTT final : public CloudSpeechClient {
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

    Transcript transcribe(const AudioClip& clip, const TranscriptionOptions& options, std::stop_token stop) override;
};

} // namespace orvane
