/*
 * Resolves a provider id through LLMCatalog. Rows with a make function are built with a key
 * provider backed by the keychain, and the on-device id is served only when a system model was
 * supplied. readiness() checks in a similar order, but first consults the keychain for rows that
 * need a key.
 */
#include "engines/services/LLMFactory.h"

#include "core/engine/EngineID.h"
#include "core/services/LLMCatalog.h"
#include "engines/services/AppleFoundationLLM.h"
#include "engines/services/KeychainStore.h"

namespace orvane {

LLMFactory::LLMFactory(KeychainStore& keys, std::shared_ptr<const SystemLanguageModel> systemModel)
    : keys_(keys)
    , systemModel_(std::move(systemModel))
{
}

std::shared_ptr<const LLMProvider> LLMFactory::provider(std::string_view id) const
{
    const LLMInfo* info = LLMCatalog::info(id);
    if (!info) {
        return nullptr;
    }
    if (info->make) {
        // A row without API access falls back to its own id as the key account.
        const std::string account = info->access ? info->access->keyAccount : info->id;
        return info->make(keys_.keyProvider(account));
    }
    if (id == LLMProviderID::appleFoundation && systemModel_) {
        return std::make_shared<AppleFoundationLLM>(systemModel_);
    }
    return nullptr;
}

LLMReadiness LLMFactory::readiness(std::string_view id) const
{
    const LLMInfo* info = LLMCatalog::info(id);
    if (!info) {
        return {false, "Неизвестный провайдер"};
    }
    if (info->access) {
        if (keys_.has(info->access->keyAccount)) {
            return {true, "Ключ сохранён"};
        }
        return {false, "Нужен API-ключ"};
    }
    if (info->make) {
        return {true, info->note};
    }
    if (id == LLMProviderID::appleFoundation && systemModel_) {
        return AppleFoundationLLM::availabilityText(*systemModel_);
    }
    // Reached by any catalog row with neither access nor make, other than the on-device id when a
    // system model was given.
    return {false, "На Linux встроенной языковой модели нет — выбери другую"};
}

} // namespace orvane
