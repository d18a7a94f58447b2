#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/common/Dates.h"
#include "core/common/Uuid.h"

namespace orvane {

// What a list or the statistics of the whole history need of every record,
// as the history store keeps it in memory: read without reading a record.
struct HistoryOutline {
    struct Entry {
        Uuid id{};
        Date date = 0;
        // Numbers into `names`.
        std::uint32_t modeName = 0;
        std::uint32_t engineID = 0;
        // Words of the final text (HistoryRecord::wordCount).
        std::uint32_t words = 0;
        double audioDuration = 0;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // Newest first, in the order of HistoryStore::ids().
    std::vector<Entry> entries;
    // The mode names and engine ids by number; 0 is the empty name.
    std::vector<std::string> names;

    const std::string& modeName(const Entry& entry) const { return names[entry.modeName]; }
    const std::string& engineID(const Entry& entry) const { return names[entry.engineID]; }

    friend bool operator==(const HistoryOutline&, const HistoryOutline&) = default;
};

} // namespace orvane
