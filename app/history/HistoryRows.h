#pragma once

// The rows of the history list for a search and a mode filter: the records
// that match, newest first, each run of one calendar day under its title.
// The search keys of all records are made once per list of records (at the
// first search that needs them) and kept in one block of text, so a
// keystroke is one pass over that block. Main thread only.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/history/DateTexts.h"
#include "core/history/HistoryRecord.h"

namespace orvane::history {

class HistoryRows {
public:
    struct Row {
        // The record's position in the list given to `setRecords`; -1 for a day title.
        std::int32_t record = -1;
        // The index of the title in `titles()` for a day title.
        std::uint32_t title = 0;
        friend bool operator==(const Row&, const Row&) = default;
    };

    // The records (newest first) stay owned by the caller and must outlive
    // their use here; a new list forgets the search keys.
    void setRecords(std::span<const HistoryRecord> records);
    std::span<const HistoryRecord> records() const { return records_; }

    // The indices of the matching records, in list order: the query trimmed of
    // spaces and tabs found in the final or the raw text ignoring case; the
    // mode name equal when one is given.
    std::vector<std::uint32_t> filtered(std::string_view query, const std::optional<std::string>& mode) const;

    // The list's rows for the given matching records: a day title before
    // every run of records of one day.
    void build(std::span<const std::uint32_t> matching, const DateTexts& dates, Date now);
    const std::vector<Row>& rows() const { return rows_; }
    const std::vector<std::string>& titles() const { return titles_; }
    // The row of a record id; none when it is not shown.
    std::optional<std::size_t> rowOf(const Uuid& id) const;

    // Makes the search keys now (otherwise the first search does).
    void prepareSearch() const;

private:
    std::span<const HistoryRecord> records_;
    mutable std::string keys_;
    // The end of each record's part of `keys_`, in list order.
    mutable std::vector<std::size_t> keyEnds_;
    mutable bool keysBuilt_ = false;
    std::vector<Row> rows_;
    std::vector<std::string> titles_;
};

} // namespace orvane::history
