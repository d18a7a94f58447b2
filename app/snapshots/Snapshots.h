#pragma once

// `orvane --snapshot DIR [--dark] [--height N]`: renders every window and pill
// state with demonstration data into PNG files, for the README and for anyone
// checking a change by eye. The run lives in a temporary home of its own, so
// nothing of the user's is shown, read or written, even when it is killed.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvane::Snapshots {

struct Options {
    std::filesystem::path folder;
    bool dark = false;
    // Height of the settings window's pictures.
    double height = 640;
    friend bool operator==(const Options&, const Options&) = default;
};

// The first "--snapshot" with the folder after it; none when it is absent or last.
std::optional<Options> options(const std::vector<std::string>& arguments);

// The file names in the order they are written (36).
std::vector<std::string> fileNames();

// None when no snapshot was asked for; else the run's exit status (1 when a
// picture could not be written).
std::optional<int> runIfRequested(int argc, char** argv);

} // namespace orvane::Snapshots
