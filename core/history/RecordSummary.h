#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/common/Dates.h"
#include "core/common/Uuid.h"
#include "core/history/HistoryRecord.h"

namespace orvane {

// What the history store keeps in memory of a record: enough to order it,
// find it, read it and look after its audio. The texts stay in the table.
struct RecordSummary {
    Uuid id{};
    Date date = 0;
    std::optional<std::string> audioFile{};
    bool inserted = false;
    bool recovered = false;
    // The rowid of the record's row in the table; 0 while it has none.
    std::int64_t row = 0;

    static RecordSummary of(const HistoryRecord& record, std::int64_t row)
    {
        return {record.id, record.date, record.audioFile, record.inserted, record.recovered == true, row};
    }

    friend bool operator==(const RecordSummary&, const RecordSummary&) = default;
};

} // namespace orvane
