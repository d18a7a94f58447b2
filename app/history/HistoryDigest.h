#pragma once

// What the history window needs of every record without holding the records:
// id, date and mode name of each (newest first), the mode names in use and
// the statistics over the whole history. Made from the store's outline,
// which it keeps in memory, so no record is read (about 30 bytes a record).
// Made off the main thread, then read-only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/common/Dates.h"
#include "core/common/Uuid.h"
#include "core/history/HistoryOutline.h"
#include "core/history/HistoryRecord.h"
#include "core/history/UsageStats.h"

namespace orvane::history {

class HistoryDigest {
public:
    struct Entry {
        Uuid id;
        Date date = 0;
        // Index into `modeNames()` order of first appearance; 0 is the empty name.
        std::uint32_t mode = 0;
    };
    using PageReader = std::function<std::vector<HistoryRecord>(std::span<const Uuid>)>;

    HistoryDigest();
    // Over the store's outline of the whole history.
    static HistoryDigest of(const HistoryOutline& outline, std::span<const UsageStats::Engine> engines = {});
    // Over records already in memory (newest first).
    static HistoryDigest of(std::span<const HistoryRecord> records, std::span<const UsageStats::Engine> engines = {});

    std::size_t size() const { return entries_.size(); }
    const std::vector<Entry>& entries() const { return entries_; }
    const std::string& modeName(const Entry& entry) const { return modes_[entry.mode]; }
    // The mode index of a name; none when no record uses it.
    std::optional<std::uint32_t> modeIndex(const std::string& name) const;
    // The mode names the records use, empty names left out.
    std::set<std::string> modeNames() const;
    const UsageStats& statistics() const { return stats_; }

private:
    void add(std::span<const HistoryRecord> records, std::span<const UsageStats::Engine> engines);
    // The index of a mode name in `modes_`, added when new.
    std::uint32_t modeIndex(const std::string& name, bool add);
    void finish();

    std::vector<Entry> entries_;
    std::vector<std::string> modes_;
    UsageStats stats_;
};

} // namespace orvane::history
