#pragma once

// The interface through which a language model is asked to rewrite dictated
// text, and what it answers.

#include <stop_token>
#include <string>

namespace orvane {

struct LLMResult {
    // The model's answer exactly as the service returned it (not trimmed).
    std::string text;
    // True when the service reports that the answer stopped at the output-token limit.
    bool truncated = false;

    friend bool operator==(const LLMResult&, const LLMResult&) = default;
};

// Implementations keep no mutable state: one provider may be called from any
// number of threads at once.
class LLMProvider {
public:
    virtual ~LLMProvider() = default;

    // The provider id, a key of the provider catalog ("anthropic", "ollama", …).
    virtual std::string id() const = 0;

    // Sends one request and returns the answer. Throws OrvaneError; a stop
    // request reaches the request in flight and gives OrvaneError::cancelled().
    virtual LLMResult complete(const std::string& system, const std::string& user, const std::string& model,
        int maxTokens, std::stop_token stop = {}) const = 0;
};

} // namespace orvane
