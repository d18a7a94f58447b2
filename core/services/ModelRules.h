#pragma once

// How requests to one service are shaped per model, so that the clients carry
// no model names: looked up by provider or engine id and model-id prefix.

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

struct LLMRequestRules {
    // The JSON member that carries the output-token limit.
    std::string tokenField = "max_tokens";
    // Sent only when present.
    std::optional<double> temperature;
    // Reasoning effort; sent only when present.
    std::optional<std::string> effort;
    // The clients send max(requested, minTokens).
    int minTokens = 0;

    friend bool operator==(const LLMRequestRules&, const LLMRequestRules&) = default;
};

struct STTRequestRules {
    // The upload lists the languages and the dictionary keywords instead of
    // one language and a prompt.
    bool languageList = false;
    // The upload also carries the response-format and temperature fields.
    bool classicFields = true;

    friend bool operator==(const STTRequestRules&, const STTRequestRules&) = default;
};

namespace ModelRules {

// The rules of the first table row whose provider equals `provider` and whose
// prefix begins `model` (both case-sensitive); "max_tokens", temperature 0.2,
// no effort and no minimum when no row matches.
LLMRequestRules llm(std::string_view provider, std::string_view model);

// The same look-up in the speech table; the default flags when no row matches.
STTRequestRules stt(std::string_view engine, std::string_view model);

} // namespace ModelRules

} // namespace orvane
