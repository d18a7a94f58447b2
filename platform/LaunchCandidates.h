#pragma once

// Starting one of several commands that do the same thing on different
// installations (a desktop's settings under its newer and its older name):
// the first that starts wins, one that is not installed is passed over.

#include <string>
#include <vector>

#include "platform/AppRelaunch.h"

namespace orvane::LaunchCandidates {

using Command = std::vector<std::string>;

// Starts the first of `candidates` that can be started; throws OrvaneError
// naming why each failed when none can (or when there are none).
void launchFirst(ProcessLauncher& launcher, const std::vector<Command>& candidates);

} // namespace orvane::LaunchCandidates
