#pragma once

#include <memory>

#include "core/engine/LLMProvider.h"
#include "engines/services/LLMReadiness.h"
#include "engines/services/SystemLanguageModel.h"

namespace orvane {

// The provider "apple.foundation": the system's on-device language model.
class AppleFoundationLLM final : public LLMProvider {
public:
    explicit AppleFoundationLLM(std::shared_ptr<const SystemLanguageModel> model);

    std::string id() const override;
    // `model` is not used. A request longer than the context window gives an
    // empty text marked truncated. Throws OrvaneError engineUnavailable when the
    // model is unavailable or fails to generate; other errors pass unchanged.
    LLMResult complete(const std::string& system, const std::string& user, const std::string& model, int maxTokens,
        std::stop_token stop = {}) const override;

    // Readiness of the system model, with its Russian support.
    static LLMReadiness availabilityText(const SystemLanguageModel& model);

private:
    std::shared_ptr<const SystemLanguageModel> model_;
};

} // namespace orvane
