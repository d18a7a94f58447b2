#pragma once

// Builds one back-end per engine of the catalog, in catalog order: a cloud
// back-end for every cloud row, and for the five engines on this computer the
// system recogniser's back-end or a model back-end. A row that is neither
// gets none.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engines/registry/EngineBackends.h"

namespace orvane::EngineRegistry {

struct Dependencies {
    KeychainStore* keys = nullptr;
    // The system recogniser's language models.
    AppleEngineBackend::Assets systemSpeech;
    // The file operations of an on-device model (Parakeet, the Whisper
    // family), or none for an engine that has no model on disk.
    std::function<std::optional<LocalModelBackend::Operations>(const EngineInfo&)> localModel;
    // Readies the client of a cloud engine that decodes while recording; none:
    // the cloud engines decode whole recordings only.
    CloudEngineBackend::LiveClient liveCloud = {};
};

std::vector<std::shared_ptr<EngineBackend>> makeBackends(const Dependencies& dependencies);

} // namespace orvane::EngineRegistry
