/*
 * Walks the engine catalog once and turns each row into at most one back-end, so the result keeps
 * catalog order and simply leaves out rows whose dependency was not supplied.
 */
#include "engines/registry/EngineRegistry.h"

#include "core/engine/EngineID.h"
#include "core/services/EngineCatalog.h"

namespace orvane::EngineRegistry {

std::vector<std::shared_ptr<EngineBackend>> makeBackends(const Dependencies& dependencies)
{
    std::vector<std::shared_ptr<EngineBackend>> backends;
    for (const EngineInfo& row : EngineCatalog::all()) {
        if (row.isCloud()) {
            // Without a KeychainStore a cloud row gets no back-end at all.
            if (dependencies.keys)
                backends.push_back(std::make_shared<CloudEngineBackend>(row, *dependencies.keys, dependencies.liveCloud));
            continue;
        }
        if (row.id == EngineID::appleSpeech) {
            backends.push_back(std::make_shared<AppleEngineBackend>(row, dependencies.systemSpeech));
            continue;
        }
        // Only these four ids have model files. Any other local row gets no back-end, and so does
        // a model row when the localModel callback is missing or returns none.
        const bool hasModel = row.id == EngineID::parakeetV3 || row.id == EngineID::whisperTurboCompact
            || row.id == EngineID::whisperTurbo || row.id == EngineID::whisperSmall;
        if (!hasModel || !dependencies.localModel)
            continue;
        if (std::optional<LocalModelBackend::Operations> operations = dependencies.localModel(row))
            backends.push_back(std::make_shared<LocalModelBackend>(row, std::move(*operations)));
    }
    return backends;
}

} // namespace orvane::EngineRegistry
