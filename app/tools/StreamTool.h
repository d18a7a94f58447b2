#pragma once

// The streaming test ("--stream"): a file fed to the live preview's streaming
// engine in 0.1 s slices about five times faster than it plays, with every
// fifth partial result and the final transcript.

#include <filesystem>

#include "app/tools/ToolContext.h"

namespace orvane::CLITools {

inline constexpr std::size_t sliceSamples = 1600;
inline constexpr double streamPauseSeconds = 0.02;

void streamFile(ToolContext& context, const std::filesystem::path& file);

} // namespace orvane::CLITools
