/*
 * Reports the processors the program may use and how many threads the machine has runnable right
 * now, from the affinity mask and /proc/loadavg, behind the Processors interface.
 */
#include "core/history/Processors.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace orvane {

std::size_t ProcessorState::idleFor(std::size_t wanted) const
{
    // For example, 8 usable and 5 runnable leaves min(wanted, 3); runnable at or above usable
    // gives 0.
    return runnable < usable ? std::min(wanted, usable - runnable) : 0;
}

namespace {

class MachineProcessors final : public Processors {
public:
    ProcessorState now() const override
    {
        ProcessorState state{.usable = usableProcessors()};
        // Starting with every usable processor counted as taken means idleFor returns 0 when the
        // file is missing or unreadable.
        state.runnable = state.usable;
        // "0.52 0.58 0.59 3/467 12345": the fourth field is the runnable
        // threads now, over all of them.
        if (std::FILE* file = std::fopen("/proc/loadavg", "re")) {
            unsigned long runnable = 0;
            if (std::fscanf(file, "%*s %*s %*s %lu/", &runnable) == 1 && runnable > 0)
                state.runnable = runnable;
            std::fclose(file);
        }
        return state;
    }

private:
    static std::size_t usableProcessors()
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
            return static_cast<std::size_t>(CPU_COUNT(&set));
        return std::max(std::thread::hardware_concurrency(), 1u);
    }
};

} // namespace

const Processors& Processors::machine()
{
    static const MachineProcessors processors;
    return processors;
}

} // namespace orvane
