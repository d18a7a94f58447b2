/*
 * Each poll sums the bytes on disk below the folder, feeds them to ByteProgress and turns the
 * result into a fraction and a note.
 */
#include "engines/models/DownloadMeter.h"

#include <algorithm>
#include <cmath>

#include "core/common/CoreLog.h"
#include "engines/models/ModelFolder.h"

namespace orvane {

DownloadMeter::DownloadMeter(std::filesystem::path folder, std::int64_t total, std::string variant, double stallAfter)
    : folder_(std::move(folder))
    , variant_(std::move(variant))
    , progress_(total, stallAfter)
{
}

DownloadProgress DownloadMeter::poll(Date now)
{
    const std::int64_t measured = ModelFolder::bytesBelow(folder_);
    // A true result from update logs a warning with the stall time and both byte counts.
    if (progress_.update(measured, now)) {
        CoreLog::warn("Скачивание " + variant_ + " стоит " + std::to_string(std::llround(progress_.stallAfter()))
            + " с: " + std::to_string(measured) + " из " + std::to_string(progress_.total()) + " байт");
    }
    double fraction = 0;
    // A total under one byte leaves the fraction at 0; otherwise it is capped, so 990 of 1000
    // bytes and 1000 of 1000 both give 0.99.
    if (progress_.total() >= 1)
        fraction = std::min(static_cast<double>(measured) / static_cast<double>(progress_.total()), 0.99);
    return DownloadProgress{fraction, progress_.note(now)};
}

} // namespace orvane
