#pragma once

// Anthropic's messages endpoint as a language-model provider.

#include <memory>

#include "core/http/APIAccess.h"
#include "core/http/HTTPSession.h"
#include "core/services/KeyProvider.h"
#include "core/engine/LLMProvider.h"

namespace orvane {

class AnthropicLLM final : public LLMProvider {
public:
    // `access` is Anthropic's; tests give one whose base URL is a local server.
    AnthropicLLM(
        KeyProvider key, std::shared_ptr<const HTTPSession> session, APIAccess access = APIAccess::anthropic());

    std::string id() const override { return "anthropic"; }
    const KeyProvider& key() const { return key_; }
    const std::shared_ptr<const HTTPSession>& session() const { return session_; }
    const APIAccess& access() const { return access_; }

    // One POST to "<base>/messages". The body follows the model's request
    // rules; the environment variable "ORVANE_EFFORT", when set, replaces the
    // reasoning effort of the models that send one.
    LLMResult complete(const std::string& system, const std::string& user, const std::string& model, int maxTokens,
        std::stop_token stop = {}) const override;

private:
    KeyProvider key_;
    std::shared_ptr<const HTTPSession> session_;
    APIAccess access_;
};

} // namespace orvane
