#pragma once

// Whether some work grows in proportion to its size, told by timing two sizes
// in one run and comparing them: on a loaded machine both slow down alike,
// where a fixed time budget fails. Eight times the size takes about eight
// times as long when the work is linear, sixty-four times when it is
// quadratic; `linearGrowthLimit` lies between.

#include <algorithm>
#include <chrono>
#include <functional>

namespace orvane::test {

inline constexpr double linearGrowthLimit = 24.0;

// How many times longer `run(large)` takes than `run(small)`, the best of
// five runs of each (the best run is the one the machine disturbed least).
// The runs of the two sizes take turns, so that a busy spell of the machine
// falls on both rather than on the large ones alone. `prepare(size)` gives
// the work of one size, so that what it builds is not timed.
inline double growthRatio(const std::function<std::function<void()>(int size)>& prepare, int small, int large)
{
    const std::function<void()> runSmall = prepare(small);
    const std::function<void()> runLarge = prepare(large);
    const auto timed = [](const std::function<void()>& run) {
        const auto start = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
