#pragma once

#include <functional>
#include <memory>
#include <stop_token>

#include "core/engine/TranscriptionEngine.h"
#include "core/services/EngineInfo.h"
#include "core/settings/AppSettings.h"
#include "engines/common/DownloadProgress.h"
#include "engines/common/EngineAvailability.h"

namespace orvane {

// One engine's back-end: what the model manager asks of an engine kind. Shared
// (std::shared_ptr) between the registry's result and the manager's table.
class EngineBackend {
public:
    // May be called from any thread, any number of times, until the download ends.
    using ProgressHandler = std::function<void(const DownloadProgress&)>;

    virtual ~EngineBackend() = default;

    // The catalog row served.
    virtual const EngineInfo& info() const = 0;
    // Never fails.
    virtual EngineAvailability availability() = 0;
    // Fetches the engine's model; throws OrvaneError (cancelled when `stop` is requested).
    virtual void download(const AppSettings& settings, ProgressHandler progress, std::stop_token stop) = 0;
    // Throws OrvaneError.
    virtual void deleteModel() = 0;
    // A new engine for the current settings, or nullptr.
    virtual std::shared_ptr<TranscriptionEngine> makeEngine(const AppSettings& settings) = 0;
    // Re-reads what the back-end knows; never fails.
    virtual void refresh(const AppSettings& settings, std::stop_token stop) = 0;
    // Drops any remembered availability.
    virtual void invalidate() = 0;
};

} // namespace orvane
