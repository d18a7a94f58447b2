#pragma once

// A process launcher that lists what it was asked to start, or refuses.

#include "core/common/OrvaneError.h"
#include "platform/AppRelaunch.h"

namespace orvane {

class FakeProcessLauncher final : public ProcessLauncher {
public:
    bool refuse = false;
    std::vector<std::vector<std::string>> launched;

    void launchDetached(const std::vector<std::string>& argv) override
    {
        if (refuse)
            throw OrvaneError::engineUnavailable("/bin/sh");
        launched.push_back(argv);
    }
};

} // namespace orvane
