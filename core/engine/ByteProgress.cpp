/*
 * The caller feeds update with byte counts and timestamps. update records when the count last
 * grew, and fraction, isStalled and note read that state. update reports a stall only once until
 * the bytes grow again.
 */
#include "core/engine/ByteProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvane {

double ByteProgress::fraction() const
{
    if (total_ <= 0)
        return 0;
    // The cap keeps the bar short of full even when bytes reach the total.
    return std::min(static_cast<double>(bytes_) / static_cast<double>(total_), 0.99);
}

bool ByteProgress::update(std::int64_t bytes, Date now)
{
    // The first sample always starts the clock. bytes_ never decreases, so a smaller count counts
    // as no growth.
    if (bytes > bytes_ || !lastGrowth_) {
        bytes_ = std::max(bytes, bytes_);
        lastGrowth_ = now;
        stallReported_ = false;
        return false;
    }
    if (now - *lastGrowth_ < stallAfter_ || stallReported_)
        return false;
    stallReported_ = true;
    return true;
}

bool ByteProgress::isStalled(Date now) const
{
    return lastGrowth_ && now - *lastGrowth_ >= stallAfter_;
}

std::string ByteProgress::note(Date now) const
{
    if (isStalled(now))
        return "Скачивание остановилось — проверь интернет. Продолжится с того же места";
    auto format = [&](std::int64_t count) {
        char buffer[64];
        // Totals below 1 GB show whole megabytes (345 600 000 → "346"). Larger totals show
        // gigabytes with one decimal and a comma (1 230 000 000 → "1,2").
        if (total_ < 1'000'000'000) {
            double megabytes = std::round(static_cast<double>(count) / 1e6) + 0.0; // no "-0"
            std::snprintf(buffer, sizeof buffer, "%.0f", megabytes == 0 ? 0.0 : megabytes);
        } else {
            const int written = std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(count) / 1e9);
            // Only the characters written: the rest of the buffer is uninitialised.
            std::replace(buffer, buffer + std::clamp(written, 0, static_cast<int>(sizeof buffer) - 1), '.', ',');
        }
        return std::string(buffer);
    };
    const char* unit = total_ < 1'000'000'000 ? "МБ" : "ГБ";
    return format(bytes_) + " из " + format(total_) + " " + unit;
}

} // namespace orvane
