#pragma once

// The rules of the models page that do not need a window: statuses of
// engines and providers, row texts and the titles of its pickers.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings/models/ServiceStatus.h"
#include "core/services/EngineInfo.h"
#include "core/services/LLMCatalog.h"
#include "engines/manager/ModelManager.h"
#include "engines/services/LLMReadiness.h"

namespace orvane {

class ModelListCache;

namespace ModelsPage {

// The status of a speech engine on its row.
settings::ServiceStatus speechStatus(const ModelManager::Status& status);
// The status of a language-model provider on its row.
settings::ServiceStatus textStatus(const LLMInfo& info, const LLMReadiness& ready, const ModelListCache& lists);

// "best for · size" of an on-device row, leaving out the empty parts.
std::string localDetail(const EngineInfo& entry);
// "best for · ≈ $0.0060/мин" of a cloud row.
std::string cloudDetail(const EngineInfo& entry);
// "Модели: a, b, c, d и ещё 2".
std::string modelsSummary(const std::vector<std::string>& models);

// The default engine picker's title of an engine: its name (the id when the
// catalog lacks it), then " — не готова" unless it is usable or preparing.
std::string defaultEngineTitle(const ModelManager& models, const std::string& id);
// The fallback picker's title: "Нет" for none, else the engine's name, then
// " — не подходит" when it cannot run as things are (the built-in engine
// for a language it has no model of).
std::string fallbackTitle(const ModelManager& models, const std::string& id);
// Whether the fallback picker offers an engine: every one that can run or be
// made ready, and the current choice whatever its state.
bool offeredAsFallback(const ModelManager& models, const std::string& id, const std::string& current);
std::string unloadTitle(std::int64_t minutes);
// Whole seconds followed by " с".
std::string secondsTitle(double seconds);

inline const std::vector<std::int64_t> unloadOptions{10, 30, 120, 0};
inline const std::vector<double> cloudWaitOptions{8, 15, 30};
inline const std::vector<double> aiWaitOptions{5, 8, 15};

} // namespace ModelsPage
} // namespace orvane
