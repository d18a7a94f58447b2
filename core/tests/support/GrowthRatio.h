#pragma once

// Whether some work grows in proportion to its size, told by the processor
// time two sizes take in one run. Processor time counts what this thread
// computes: a busy machine that keeps it waiting for a processor stretches
// the clock on the wall, not this. Sixteen times the size takes about
// sixteen times as long when the work is linear, 256 times when it is
// quadratic; `linearGrowthLimit` lies a factor of four from each, room for
// what a busy machine still changes (shared caches, a shared core).

#include <algorithm>
#include <ctime>
#include <functional>

namespace orvane::test {

inline constexpr int growthFactor = 16;
inline constexpr double linearGrowthLimit = 64.0;

// How many times more processor time `run(small * growthFactor)` takes than
// `run(small)`, the best of five runs of each (the best run is the one the
// machine disturbed least). The runs of the two sizes take turns, so that a
// busy spell of the machine falls on both rather than on the large ones
// alone. `prepare(size)` gives the work of one size, so that what it builds
// is not counted.
inline double growthRatio(const std::function<std::function<void()>(int size)>& prepare, int small)
{
    const std::function<void()> runSmall = prepare(small);
    const std::function<void()> runLarge = prepare(small * growthFactor);
    const auto processorSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    };
    const auto timed = [&](const std::function<void()>& run) {
        const double start = processorSeconds();
        run();
        return processorSeconds() - start;
    };
    double smallSeconds = 1e9;
    double largeSeconds = 1e9;
    for (int attempt = 0; attempt < 5; ++attempt) {
        smallSeconds = std::min(smallSeconds, timed(runSmall));
        largeSeconds = std::min(largeSeconds, timed(runLarge));
    }
    return largeSeconds / std::max(smallSeconds, 1e-9);
}

} // namespace orvane::test
