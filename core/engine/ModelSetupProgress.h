#pragma once

// One progress bar for setting up an on-device model: the download of its
// files and, for engines that need it, the first-use preparation. Pure
// functions; safe from any thread.

#include <optional>
#include <string>

namespace orvane::ModelSetupProgress {

// Time constant of the preparation half of the bar, in seconds.
inline constexpr double typicalPreparation = 300;
// The highest fraction the preparation half reaches.
inline constexpr double preparingCap = 0.98;

struct Phase {
    enum class Kind { downloading, preparing };

    static Phase downloading(double fraction, std::optional<std::string> note = std::nullopt)
    {
        return {Kind::downloading, fraction, std::move(note), 0};
    }
    static Phase preparing(double elapsed) { return {Kind::preparing, 0, std::nullopt, elapsed}; }

    Kind kind = Kind::downloading;
    double fraction = 0;             // downloading: the part done, as reported
    std::optional<std::string> note; // downloading: the back-end's line
    double elapsed = 0;              // preparing: seconds since the preparation began

    friend bool operator==(const Phase&, const Phase&) = default;
};

// The bar's fraction, 0 … 1: the download fills the first half when a
// preparation follows; the preparation rises from 0.5 towards the cap.
double fraction(const Phase& phase, bool needsPreparation);
// The line shown under the bar.
std::string text(const Phase& phase, bool needsPreparation);

} // namespace orvane::ModelSetupProgress
