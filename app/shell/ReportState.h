#pragma once

// The structural descriptions the error reports carry for the application's
// state: a language set and an engine status, written the way the report
// readers know them ("LanguageSet(codes: [\"ru\", \"en\"])", "downloading(0.5)").

#include <string>

#include "core/engine/LanguageSet.h"
#include "engines/manager/ModelManager.h"

namespace orvane::ReportState {

std::string describe(const LanguageSet& language);
std::string describe(const ModelManager::Status& status);
// A text as a double-quoted literal, with quotes and backslashes escaped.
std::string quoted(const std::string& text);

} // namespace orvane::ReportState
