#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <vector>

#include "core/common/Dates.h"
#include "core/common/Uuid.h"
#include "core/history/HistoryRecord.h"
#include "core/history/HugePageAllocator.h"
#include "core/history/UuidTable.h"

namespace orvane {

// The history's records in memory: found by id, listed newest first (records
// of one date by id; a record without a date last). The records sit in one
// array, so that loading tens of thousands of them is a few allocations; the
// date order is a separate list of small positions, sorted again only when a
// record arrived out of order.
//
// Not safe for concurrent use, reads included (a read may sort the order).
class RecordTable {
public:
    struct Entry {
        HistoryRecord record;
        // The record's search key, made by whoever searches; a new state of
        // the record comes without one.
        mutable std::optional<std::string> searchKey{};
    };

    std::size_t size() const { return entries_.size(); }
    // Makes room for `count` records.
    void reserve(std::size_t count);

    const HistoryRecord* find(const Uuid& id) const;
    // Adds a record, or replaces the one with its id and gives that back.
    std::optional<HistoryRecord> put(HistoryRecord&& record);
    // Removes the records with these ids and gives them back; ids that are
    // not in the table are passed over.
    std::vector<HistoryRecord> erase(std::span<const Uuid> ids);

    // Every entry, newest first. Valid until the table changes.
    auto newestFirst() const
    {
        sort();
        return order_ | std::views::reverse
            | std::views::transform([this](const Position& p) -> const Entry& { return entries_[p.slot]; });
    }

private:
    // A record's place in the order, oldest first: by date, then (within one
    // date) by id from the highest, so that read backwards it is newest
    // first and by id.
    struct Position {
        Date date;
        Uuid id;
        std::uint32_t slot;
    };
    static bool before(const Position& a, const Position& b);
    static Position positionOf(const HistoryRecord& record, std::uint32_t slot);

    void sort() const;
    // The position of a record in the sorted order.
    using Order = std::vector<Position, HugePageAllocator<Position>>;
    Order::iterator locate(const HistoryRecord& record);

    std::vector<Entry, HugePageAllocator<Entry>> entries_;
    UuidTable slots_;
    mutable Order order_;
    mutable bool sorted_ = true;
};

} // namespace orvane
