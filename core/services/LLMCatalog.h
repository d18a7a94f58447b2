#pragma once

// The fixed table of the six language-model providers that can rewrite a
// transcript, looked up by id. Built once, on first use; read-only afterwards.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/http/APIAccess.h"
#include "core/services/KeyProvider.h"
#include "core/engine/LLMProvider.h"
#include "core/services/ModelList.h"

namespace orvane {

struct LLMInfo {
    // Builds the provider's client with the given key provider. It sends no
    // request and does not call the key provider.
    using Factory = std::function<std::shared_ptr<const LLMProvider>(KeyProvider)>;

    std::string id;
    std::string name;
    // A short line shown under the name; may be empty.
    std::string note;
    bool isLocal = false;
    // Present for the providers that need an API key.
    std::optional<APIAccess> access;
    std::vector<std::string> recommendedModels;
    std::string defaultModel;
    std::optional<ModelListSpec> modelList;
    // Empty for the on-device system model, which the application builds itself.
    Factory make;

    bool needsKey() const { return access.has_value(); }
};

namespace LLMCatalog {

// Anthropic, OpenAI, Groq, Ollama, LM Studio and the system's on-device model, in this order.
const std::vector<LLMInfo>& all();

// The row whose id equals `id` exactly; nullptr when there is none.
const LLMInfo* info(std::string_view id);

// Whether the application can build the provider's client here, so that a
// menu may offer it: every provider but the system's on-device model, which
// Linux does not have. A stored choice of it is kept and shown by its name.
bool offered(const LLMInfo& info);

// The placeholder key the LM Studio client always sends.
inline constexpr std::string_view lmStudioKey = "qx-nopald";

} // namespace LLMCatalog

} // namespace orvane
