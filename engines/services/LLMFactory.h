#pragma once

#include <memory>
#include <string_view>

#include "core/engine/LLMProvider.h"
#include "engines/services/LLMReadiness.h"

namespace orvane {

class KeychainStore;
class SystemLanguageModel;

// Turns a provider id of a mode's language-model step into a working provider,
// and says whether it is ready. Stateless apart from what it is given; safe to
// call from any thread.
class LLMFactory {
public:
    // `systemModel`: the system's on-device model; none on Linux.
    explicit LLMFactory(KeychainStore& keys, std::shared_ptr<const SystemLanguageModel> systemModel = nullptr);

    // The catalog's provider, with a key provider that reads the keychain at
    // each request (so a key changed in the settings is used from the next
    // request on); the on-device provider when the system has a model; else
    // nullptr. Does not look at the keychain.
    std::shared_ptr<const LLMProvider> provider(std::string_view id) const;

    LLMReadiness readiness(std::string_view id) const;

private:
    KeychainStore& keys_;
    std::shared_ptr<const SystemLanguageModel> systemModel_;
};

} // namespace orvane
