#pragma once

// A chat-completions endpoint in the OpenAI style as a language-model
// provider: OpenAI, Groq, and a local LM Studio server.

#include <memory>

#include "core/http/APIAccess.h"
#include "core/http/HTTPSession.h"
#include "core/services/KeyProvider.h"
#include "core/engine/LLMProvider.h"

namespace orvane {

class OpenAICompatibleLLM final : public LLMProvider {
public:
    // `id` is the provider id ("openai", "groq" or "lmstudio"); `access` the service's.
    OpenAICompatibleLLM(std::string id, APIAccess access, KeyProvider key, std::shared_ptr<const HTTPSession> session);

    std::string id() const override { return id_; }
    const APIAccess& access() const { return access_; }
    const KeyProvider& key() const { return key_; }
    const std::shared_ptr<const HTTPSession>& session() const { return session_; }

    // One POST to "<base>/chat/completions" shaped by the model's request rules.
    // A transport failure towards a server on this machine is
    // OrvaneError::serviceNotRunning; towards any other host it stays network.
    LLMResult complete(const std::string& system, const std::string& user, const std::string& model, int maxTokens,
        std::stop_token stop = {}) const override;

private:
    std::string id_;
    APIAccess access_;
    KeyProvider key_;
    std::shared_ptr<const HTTPSession> session_;
};

} // namespace orvane
