#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/common/Dates.h"
#include "core/common/Uuid.h"
#include "core/history/HistoryRecord.h"

namespace orvane {

// Names that many records share (mode names, engine ids), each kept once and
// told by its number; 0 is the empty name.
class RecordNames {
public:
    // The number of a name, added when it is new.
    std::uint32_t number(const std::string& name);
    const std::vector<std::string>& names() const { return names_; }

private:
    std::vector<std::string> names_{std::string()};
};

// What the history store keeps in memory of a record: enough to order it,
// find it, read it, look after its audio and count it in statistics. The
// texts stay in the table.
struct RecordSummary {
    Uuid id{};
    Date date = 0;
    std::optional<std::string> audioFile{};
    bool inserted = false;
    bool recovered = false;
    // The record's mode name and engine id, numbered by the store's RecordNames.
    std::uint32_t modeName = 0;
    std::uint32_t engineID = 0;
    // Words of the final text.
    std::uint32_t words = 0;
    double audioDuration = 0;
    // The rowid of the record's row in the table; 0 while it has none.
    std::int64_t row = 0;

    static RecordSummary of(const HistoryRecord& record, std::int64_t row, RecordNames& names)
    {
        return {record.id, record.date, record.audioFile, record.inserted, record.recovered == true,
            names.number(record.modeName), names.number(record.engineID),
            static_cast<std::uint32_t>(record.wordCount()), record.audioDuration, row};
    }

    friend bool operator==(const RecordSummary&, const RecordSummary&) = default;
};

} // namespace orvane
