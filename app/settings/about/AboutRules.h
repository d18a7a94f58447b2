#pragma once

// The about page's figures: the four statistics tiles over the stored history, the
// start of the last thirty days, and the file the settings are kept in before
// a reset.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/common/Dates.h"
#include "core/history/HistoryRecord.h"
#include "core/history/HistoryStore.h"
#include "core/history/UsageStats.h"

namespace orvane::settings::AboutRules {

struct Tile {
    std::string value;
    std::string label;
    std::string symbol;
    std::string color;
    friend bool operator==(const Tile&, const Tile&) = default;
};

// The figures of the tiles: over every stored record, and over those dated
// `monthStart` or later.
struct Statistics {
    UsageStats all;
    UsageStats month;
    friend bool operator==(const Statistics&, const Statistics&) = default;
};

// The statistics of every record of the store, read a page of records at a
// time so that memory holds one page. Runs where the store's work runs (the
// history queue), never on the main thread.
Statistics statistics(HistoryStore& store, Date monthStart, std::span<const UsageStats::Engine> engines,
    std::size_t pageSize = 500);

// Dictations, words and saved time over all records; the cloud cost over
// the month. Without statistics (still being read) every value is "…".
std::vector<Tile> tiles(const std::optional<Statistics>& statistics, std::span<const UsageStats::Engine> engines);

// A cost in US dollars: "$" and exactly two decimals with a point, whatever
// the locale.
std::string costText(double dollars);

// Thirty days before `now` in the local calendar.
Date thirtyDaysBefore(Date now);

// "settings-before-reset-YYYY-MM-DD-HHMMSS.json" (local time) in `folder`.
std::filesystem::path backupPath(const std::filesystem::path& folder, Date now);

} // namespace orvane::settings::AboutRules
