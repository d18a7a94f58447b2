#pragma once

// Measures a running download on disk: the bytes beneath the variant folder
// (its hidden partial folder included) against the total the hub listed,
// as a fraction capped at 0.99 and a note of the bytes or of a stall. A
// stall (no growth for `stallAfter` seconds) writes one warning per stall.

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/common/Dates.h"
#include "core/engine/ByteProgress.h"
#include "engines/common/DownloadProgress.h"

namespace orvane {

class DownloadMeter {
public:
    DownloadMeter(std::filesystem::path folder, std::int64_t total, std::string variant, double stallAfter = 60);

    // One measuring round at `now`.
    DownloadProgress poll(Date now);

    std::int64_t bytes() const { return progress_.bytes(); }

private:
    std::filesystem::path folder_;
    std::string variant_;
    ByteProgress progress_;
};

} // namespace orvane
