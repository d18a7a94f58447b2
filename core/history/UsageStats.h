#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/common/Dates.h"
#include "core/history/HistoryRecord.h"

namespace orvane {

// A summary of history records: dictations, words, audio, the typing time
// dictation saved, and the minutes of each cloud speech engine.
struct UsageStats {
    // What the statistics need of an engine catalog row.
    struct Engine {
        std::string id;
        bool isCloud = false;
        double pricePerMinute = 0;
    };

    std::int64_t dictations = 0;
    std::int64_t words = 0;
    double audioSeconds = 0;
    double savedSeconds = 0; // typing at 40 words a minute, less the time spoken; never negative
    std::map<std::string, double> cloudMinutesByEngine;

    // Over the records dated `since` or later (all when absent). `engines` is
    // the engine catalog, searched front to back by id.
    static UsageStats compute(
        const std::vector<HistoryRecord>& records, std::optional<Date> since, std::span<const Engine> engines);

    // Adds the figures of more records (a page of a long history, say); the
    // saved time is worked out again over the sum, as `compute` does.
    void add(const UsageStats& more);

    // Cloud minutes times each engine's price; an engine missing from the
    // catalog costs nothing.
    double estimatedCloudCost(std::span<const Engine> engines) const;

    friend bool operator==(const UsageStats&, const UsageStats&) = default;
};

} // namespace orvane
