#pragma once

// The about page's figures: the four statistics tiles over the history, the
// start of the last thirty days, and the file the settings are kept in before
// a reset.

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/common/Dates.h"
#include "core/history/HistoryRecord.h"
#include "core/history/UsageStats.h"

namespace orvane::settings::AboutRules {

struct Tile {
    std::string value;
    std::string label;
    std::string symbol;
    std::string color;
    friend bool operator==(const Tile&, const Tile&) = default;
};

// Dictations, words and saved time over all records; the cloud cost over
// those dated `monthStart` or later.
std::vector<Tile> tiles(const std::vector<HistoryRecord>& records, Date monthStart,
    std::span<const UsageStats::Engine> engines);

// A cost in US dollars: "$" and exactly two decimals with a point, whatever
// the locale.
std::string costText(double dollars);

// Thirty days before `now` in the local calendar.
Date thirtyDaysBefore(Date now);

// "settings-before-reset-YYYY-MM-DD-HHMMSS.json" (local time) in `folder`.
std::filesystem::path backupPath(const std::filesystem::path& folder, Date now);

} // namespace orvane::settings::AboutRules
