#pragma once

// The engine list ("--list-engines") and the model download ("--download").

#include <string>

#include "app/tools/ToolContext.h"
#include "engines/manager/ModelManager.h"

namespace orvane::CLITools {

// The short English word of a status: "ready", "ready (<note>)",
// "downloading <whole percent>%", "unavailable: <reason>", "not downloaded",
// "preparing (first-time compile)", "needs API key".
std::string describe(const ModelManager::Status& status);

// Waits 1.5 s for the status refresh, then writes one line per engine of the
// catalog (on this computer first, then the cloud): id, tab, name, tab, status.
void listEngines(ToolContext& context);

// Downloads the model of an engine whose status is "not downloaded" and
// watches it every 0.5 s, with a progress line at the first poll and then at
// most one every 10 s; "downloaded in" follows a successful download only.
// Any other status is written as a failure and nothing is downloaded.
void downloadModel(ToolContext& context, const std::string& id);

inline constexpr double pollSeconds = 0.5;
inline constexpr double progressLineSeconds = 10;

} // namespace orvane::CLITools
