#pragma once

// A local Ollama server's chat endpoint as a language-model provider. It takes
// no key and no per-model request rules.

#include <memory>

#include "core/http/HTTPSession.h"
#include "core/engine/LLMProvider.h"

namespace orvane {

class OllamaLLM final : public LLMProvider {
public:
    // The local Ollama server, plain HTTP on port 11434.
    static constexpr const char* defaultBaseURL = "http://localhost:11434";

    OllamaLLM(std::string baseURL, std::shared_ptr<const HTTPSession> session);

    std::string id() const override { return "ollama"; }
    const std::string& baseURL() const { return baseURL_; }
    const std::shared_ptr<const HTTPSession>& session() const { return session_; }

    // One POST to "<base>/api/chat". Any transport failure means the server is
    // not running: OrvaneError::serviceNotRunning("Ollama").
    LLMResult complete(const std::string& system, const std::string& user, const std::string& model, int maxTokens,
        std::stop_token stop = {}) const override;

private:
    std::string baseURL_;
    std::shared_ptr<const HTTPSession> session_;
};

} // namespace orvane
