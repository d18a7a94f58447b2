#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/common/Dates.h"

namespace orvane {

// Follows a long download by its byte count: a fraction for the progress bar,
// a Russian progress text, and a stall reported once per stall.
class ByteProgress {
public:
    ByteProgress(std::int64_t total, double stallAfter)
        : total_(total)
        , stallAfter_(stallAfter)
    {
    }

    std::int64_t total() const { return total_; }
    double stallAfter() const { return stallAfter_; }
    std::int64_t bytes() const { return bytes_; }

    // bytes / total, capped at 0.99; 0 without a total.
    double fraction() const;
    // Records a sample; true exactly when a stall is detected for the first time.
    bool update(std::int64_t bytes, Date now);
    bool isStalled(Date now) const;
    std::string note(Date now) const;

    friend bool operator==(const ByteProgress&, const ByteProgress&) = default;

private:
    std::int64_t total_;
    double stallAfter_;
    std::int64_t bytes_ = 0;
    std::optional<Date> lastGrowth_;
    bool stallReported_ = false;
};

} // namespace orvane
