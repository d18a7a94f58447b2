#pragma once

// The fixed table of the nine speech engines, built once on first use. Every
// other part finds engines here by id; only the cloud rows build clients.

#include <string_view>
#include <vector>

#include "core/services/EngineInfo.h"

namespace orvane::EngineCatalog {

// The nine rows in catalog order.
const std::vector<EngineInfo>& all();
// The rows that are not cloud engines (the system recogniser included), and the cloud rows.
std::vector<EngineInfo> local();
std::vector<EngineInfo> cloud();
// The row with exactly this id; nullptr when there is none.
const EngineInfo* info(std::string_view id);

// The languages an engine takes with a model: the row's, accepting several at
// once when the speech rules send a language list for the model. An unknown id
// offers the twelve known codes and detects.
LanguageSupport languageSupport(std::string_view engineID, std::string_view model);

} // namespace orvane::EngineCatalog
