#pragma once

// What the modes page asks of the rest of the application besides the
// settings and the window state: the engine catalog rows and readiness the
// model manager knows, the language-model providers' readiness and the
// running applications. The host fills it from the root model; tests give
// their own answers. An empty function answers "unknown" or "none".

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/services/EngineInfo.h"
#include "engines/services/LLMReadiness.h"

namespace orvane::modes {

struct RunningApp {
    std::string bundleID;
    std::string name;
    friend bool operator==(const RunningApp&, const RunningApp&) = default;
};

struct ModesServices {
    // The catalog row of an engine id, or nullptr.
    std::function<const EngineInfo*(const std::string& engineID)> engineInfo;
    // Ready, ready with a note or preparing.
    std::function<bool(const std::string& engineID)> engineReady;
    std::function<LLMReadiness(std::string_view providerID)> llmReadiness;
    // The running regular applications, sorted by name.
    std::function<std::vector<RunningApp>()> runningApps;

    const EngineInfo* info(const std::string& engineID) const { return engineInfo ? engineInfo(engineID) : nullptr; }
    // The engine's name, or its id when the catalog does not know it.
    std::string engineName(const std::string& engineID) const
    {
        const EngineInfo* row = info(engineID);
        return row ? row->name : engineID;
    }
    bool ready(const std::string& engineID) const { return engineReady && engineReady(engineID); }
    LLMReadiness readiness(std::string_view providerID) const
    {
        return llmReadiness ? llmReadiness(providerID) : LLMReadiness{};
    }
    std::vector<RunningApp> apps() const { return runningApps ? runningApps() : std::vector<RunningApp>{}; }
};

} // namespace orvane::modes
