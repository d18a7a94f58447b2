#pragma once

// Starts programs with posix_spawn in a session of their own, so that they
// outlive the application; their output goes nowhere. A program given by a
// bare name is looked up in PATH; one that is not there (or cannot be run)
// is an error at once.

#include "platform/AppRelaunch.h"

namespace orvane {

class PosixProcessLauncher final : public ProcessLauncher {
public:
    void launchDetached(const std::vector<std::string>& argv) override;
};

} // namespace orvane
