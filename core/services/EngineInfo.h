#pragma once

// One row of the engine catalog: a speech engine's texts, kind, traits,
// languages, fallback preference and, for the cloud engines, access data,
// price, models and the factory of its client.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/http/APIAccess.h"
#include "core/services/EngineCapabilities.h"
#include "core/services/KeyProvider.h"
#include "core/services/ModelList.h"
#include "core/engine/LanguageSupport.h"
#include "core/engine/TranscriptionEngine.h"

namespace orvane {

enum class EngineKind {
    system, // the operating system's own recogniser
    local,  // a model that runs on this machine
    cloud,  // a remote service
};

struct EngineInfo {
    // Builds a cloud client for a model name and a key provider; sends nothing
    // and does not call the key provider.
    using CloudFactory = std::function<std::unique_ptr<TranscriptionEngine>(const std::string& model, KeyProvider key)>;

    std::string id;
    std::string name;
    std::string detail; // where the engine comes from; empty for the cloud engines
    std::string bestFor;
    std::string sizeText; // empty for the cloud engines
    EngineKind kind = EngineKind::local;
    EngineCapabilities capabilities;
    LanguageSupport languages;
    // Preference when a ready local alternative is sought: lower is preferred.
    std::int64_t fallbackRank = 0;
    std::optional<APIAccess> access; // present exactly for the cloud engines
    double pricePerMinute = 0;       // US dollars per minute of audio
    std::vector<std::string> recommendedModels;
    std::optional<std::string> defaultModel;
    std::optional<ModelListSpec> modelList;
    CloudFactory makeCloud; // set exactly for the cloud engines

    bool isCloud() const { return kind == EngineKind::cloud; }
    // True when every member of `capabilities` is among the row's.
    bool has(EngineCapabilities wanted) const { return capabilities.contains(wanted); }
};

} // namespace orvane
