#pragma once

// What the processors are doing at this moment, for work that may be shared
// with threads of its own: such threads pay only where a processor would
// otherwise stay idle. On a busy machine they wait for one each, and the
// scheduler shares this program's time among them, so the work takes longer
// than on the caller's thread alone.

#include <cstddef>

namespace orvane {

struct ProcessorState {
    // Processors this program may run on.
    std::size_t usable = 1;
    // Threads of the whole machine that run or wait for a processor, the
    // asking one among them.
    std::size_t runnable = 1;

    // How many threads besides the asking one would find a processor idle
    // now: at most `wanted`, none when every usable processor is taken.
    std::size_t idleFor(std::size_t wanted) const;

    bool operator==(const ProcessorState&) const = default;
};

class Processors {
public:
    virtual ~Processors() = default;
    virtual ProcessorState now() const = 0;

    // This machine's: the processors of the program's affinity, and the
    // runnable threads the kernel counts at this instant ("/proc/loadavg"),
    // not an average over the last minute. When that cannot be read, every
    // usable processor counts as taken.
    static const Processors& machine();
};

} // namespace orvane
