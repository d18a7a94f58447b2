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
// three runs of each (the best run is the one the machine disturbed least).
// `prepare(size)` gives the work of one size, so that what it builds is not
// timed.
inline double growthRatio(const std::function<std::function<void()>(int size)>& prepare, int small, int large)
{
    const auto best = [&](int size) {
        const std::function<void()> run = prepare(size);
        double seconds = 1e9;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const auto start = std::chrono::steady_clock::now();
            run();
            seconds
                = std::min(seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return seconds;
    };
    const double smallSeconds = best(small);
    return best(large) / std::max(smallSeconds, 1e-9);
}

} // namespace orvane::test
