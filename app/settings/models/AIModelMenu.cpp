/*
 * Builds the model menu from the language-model catalog. sections walks the offered providers in
 * catalog order, asks the list cache for each one's options and files each option under main or
 * others. title names a model for the face and the items.
 */
#include "app/settings/models/AIModelMenu.h"

#include <algorithm>

#include "core/engine/EngineID.h"
#include "core/services/LLMCatalog.h"
#include "engines/services/ModelListCache.h"

namespace orvane::AIModelMenu {

std::string title(std::string_view providerID, std::string_view model)
{
    if (providerID == LLMProviderID::appleFoundation) {
        return LLMCatalog::info(providerID)->name;
    }
    if (providerID == LLMProviderID::lmStudio) {
        // The id local-model shows just the service name; any other id is appended, as in "LM
        // Studio · qwen".
        return model == "local-model" ? "LM Studio" : "LM Studio · " + std::string(model);
    }
    if (providerID == LLMProviderID::ollama) {
        return "Ollama · " + std::string(model);
    }
    return std::string(model);
}

std::vector<Section> sections(std::string_view providerID, const std::string& model, const ModelListCache& lists)
{
    std::vector<Section> result;
    for (const auto& info : LLMCatalog::all()) {
        if (!LLMCatalog::offered(info))
            continue;
        // Only the chosen provider receives the current model; the others pass an empty one, so
        // none of their items is on.
        const std::string current = info.id == providerID ? model : std::string();
        Section section{info.id, info.name, {}, {}, static_cast<bool>(info.make) || info.access.has_value()};
        const auto& recommended = info.recommendedModels;
        for (const auto& option : lists.options(info.id, recommended, current)) {
            const bool on = !current.empty() && option == current;
            Item item{option, title(info.id, option), on};
            const bool isRecommended = std::find(recommended.begin(), recommended.end(), option) != recommended.end();
            (isRecommended || on ? section.main : section.others).push_back(std::move(item));
        }
        result.push_back(std::move(section));
    }
    return result;
}

std::string customTitle(std::string_view providerID)
{
    const auto* info = LLMCatalog::info(providerID);
    return "Модель " + (info ? info->name : std::string());
}

} // namespace orvane::AIModelMenu
