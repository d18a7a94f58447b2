#pragma once

// A process launcher that lists what it was asked to start, or refuses:
// everything, or the programs that are not installed.

#include <set>

#include "core/common/OrvaneError.h"
#include "platform/AppRelaunch.h"

namespace orvane {

class FakeProcessLauncher final : public ProcessLauncher {
public:
    bool refuse = false;
    std::set<std::string> notInstalled;
    std::vector<std::vector<std::string>> launched;

    void launchDetached(const std::vector<std::string>& argv) override
    {
        if (refuse)
            throw OrvaneError::engineUnavailable("/bin/sh");
        if (!argv.empty() && notInstalled.contains(argv[0]))
            throw OrvaneError::engineUnavailable(argv[0] + ": No such file or directory");
        launched.push_back(argv);
    }
};

} // namespace orvane
