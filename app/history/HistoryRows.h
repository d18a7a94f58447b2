#pragma once

// The rows of the history list: the records of the digest that match a search
// and a mode filter, newest first, each run of one calendar day under its
// title, and the records of the rows on screen, read from the store a page at
// a time when the view first asks for them. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/history/DateTexts.h"
#include "app/history/HistoryDigest.h"

namespace orvane::history {

class HistoryRows {
public:
    struct Row {
        // The position of the record among the shown records; -1 for a day title.
        std::int32_t record = -1;
        // The index of the title in `titles()` for a day title.
        std::uint32_t title = 0;
        friend bool operator==(const Row&, const Row&) = default;
    };

    static constexpr std::size_t pageSize = 64;
    static constexpr std::size_t pagesKept = 8;

    explicit HistoryRows(HistoryDigest::PageReader read);

    void setDigest(std::shared_ptr<const HistoryDigest> digest);
    const HistoryDigest& digest() const { return *digest_; }

    // The search and filter: `matching` the ids a search found (none: no
    // search), `mode` a stored mode name to match exactly (none: every mode).
    // Builds the rows as of `now`.
    void show(const std::optional<std::vector<Uuid>>& matching, const std::optional<std::string>& mode,
        const DateTexts& dates, Date now);

    const std::vector<Row>& rows() const { return rows_; }
    const std::vector<std::string>& titles() const { return titles_; }
    std::size_t recordCount() const { return shown_.size(); }
    const Uuid& idAt(std::size_t position) const { return shownIDs_[position]; }
    // The ids of the shown records, in list order.
    const std::vector<Uuid>& shownIDs() const { return shownIDs_; }
    // The row of a record id; none when it is not shown.
    std::optional<std::size_t> rowOf(const Uuid& id) const;
    // The record shown at a position, read with its page; nullptr when the
    // store no longer has it.
    const HistoryRecord* record(std::size_t position) const;
    // Forgets the records read, so the next question reads them again.
    void forgetRecords() const;

private:
    struct Page {
        std::vector<HistoryRecord> records; // by position within the page; absent ones have a nil id
        std::uint64_t used = 0;
    };

    HistoryDigest::PageReader read_;
    std::shared_ptr<const HistoryDigest> digest_;
    mutable std::unordered_map<Uuid, std::uint32_t> positions_; // digest index by id, made at the first search
    std::vector<std::uint32_t> shown_;                          // digest indices of the shown records
    std::vector<Uuid> shownIDs_;                                // their ids (kept when the digest is replaced)
    std::vector<Row> rows_;
    std::vector<std::string> titles_;
    mutable std::map<std::size_t, Page> pages_;
    mutable std::uint64_t clock_ = 0;
};

} // namespace orvane::history
