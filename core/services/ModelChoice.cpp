/*
 * Resolves a model name by falling through three sources in turn: the settings, the catalog's
 * default model, and the empty text.
 */
#include "core/services/ModelChoice.h"

#include "core/services/EngineCatalog.h"
#include "core/services/LLMCatalog.h"

namespace orvane::ModelChoice {

std::string modelForEngine(const AppSettings& settings, std::string_view engineID)
{
    const auto& models = settings.recognition.engineModels;
    // A stored entry returns even when its text is empty, so it is never replaced by the catalog
    // default.
    if (auto it = models.find(std::string(engineID)); it != models.end())
        return it->second;
    if (const EngineInfo* engine = EngineCatalog::info(engineID); engine && engine->defaultModel)
        return *engine->defaultModel;
    return {};
}

std::string aiModel(const AppSettings& settings, const std::optional<std::string>& providerID)
{
    const std::string& provider = providerID ? *providerID : settings.ai.providerID;
    // For example, with the settings' provider "openai" and its model "x", asking for "groq" skips
    // "x" and returns Groq's catalog default.
    if (provider == settings.ai.providerID && !settings.ai.model.empty())
        return settings.ai.model;
    if (const LLMInfo* row = LLMCatalog::info(provider))
        return row->defaultModel;
    return {};
}

} // namespace orvane::ModelChoice
