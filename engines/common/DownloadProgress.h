#pragma once

#include <optional>
#include <string>

namespace orvane {

// How far a model download is, as the back-end reports it.
struct DownloadProgress {
    double fraction = 0;             // 0 … 1
    std::optional<std::string> note; // a line for the user (bytes received, a stall warning)

    friend bool operator==(const DownloadProgress&, const DownloadProgress&) = default;
};

} // namespace orvane
