/*
 * Keeps records in one array indexed by slot, an id table mapping each id to its slot, and a date
 * order of small positions that refer to slots. put and erase keep these three in step. sort, also
 * called lazily from const reads, restores the order only after an out-of-order insertion.
 * Positions compare by date and id alone, so locate finds a record's exact position by lower_bound
 * whatever its slot.
 */
#include "core/history/RecordTable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace orvane {

bool RecordTable::before(const Position& a, const Position& b)
{
    return a.date != b.date ? a.date < b.date : b.id < a.id;
}

RecordTable::Position RecordTable::positionOf(const HistoryRecord& record, std::uint32_t slot)
{
    // A missing (NaN) date sorts as minus infinity, oldest of all, so its record comes last when
    // read newest first; NaN itself could not be ordered.
    return {std::isnan(record.date) ? -std::numeric_limits<Date>::infinity() : record.date, record.id, slot};
}

void RecordTable::reserve(std::size_t count)
{
    entries_.reserve(count);
    order_.reserve(count);
    slots_.reserve(count);
}

void RecordTable::sort() const
{
    if (sorted_)
        return;
    std::sort(order_.begin(), order_.end(), before);
    sorted_ = true;
}

RecordTable::Order::iterator RecordTable::locate(const HistoryRecord& record)
{
    return std::lower_bound(order_.begin(), order_.end(), positionOf(record, 0), before);
}

const HistoryRecord* RecordTable::find(const Uuid& id) const
{
    const std::uint32_t slot = slots_.find(id);
    return slot == UuidTable::none ? nullptr : &entries_[slot].record;
}

std::optional<HistoryRecord> RecordTable::put(HistoryRecord&& record)
{
    // Slot numbers are 32-bit with none reserved as a marker, so the table holds fewer than none
    // records.
    if (entries_.size() >= UuidTable::none)
        throw std::length_error("RecordTable: too many records");
    const auto next = static_cast<std::uint32_t>(entries_.size());
    // One probe of the id table: a new id gets the next slot.
    if (const std::uint32_t slot = slots_.insert(record.id, next); slot != UuidTable::none) {
        Entry& entry = entries_[slot];
        const Position now = positionOf(record, slot);
        // The same date and the same id mean the position's key is unchanged, so it stays in
        // place; otherwise it moves to its new place in the sorted order.
        if (positionOf(entry.record, slot).date != now.date) {
            sort();
            order_.erase(locate(entry.record));
            order_.insert(std::upper_bound(order_.begin(), order_.end(), now, before), now);
        }
        std::optional<HistoryRecord> previous(std::move(entry.record));
        entry = Entry{std::move(record)};
        return previous;
    }

    const Position position = positionOf(record, next);
    // Records mostly arrive in date order, each newer than the ones before:
    // the order is then kept without sorting.
    const bool inOrder = sorted_ && (order_.empty() || before(order_.back(), position));
    try {
        order_.push_back(position);
        try {
            entries_.emplace_back(std::move(record));
        } catch (...) {
            order_.pop_back();
            throw;
        }
    } catch (...) {
        // insert has already added the new id to the id table, so it is taken out again when
        // either append throws.
        slots_.erase(position.id);
        throw;
    }
    sorted_ = inOrder;
    return std::nullopt;
}

std::vector<HistoryRecord> RecordTable::erase(std::span<const Uuid> ids)
{
    std::vector<HistoryRecord> removed;
    removed.reserve(ids.size());
    sort();
    // Nothing below allocates: the table is never left half changed.
    for (const Uuid& id : ids) {
        const std::uint32_t slot = slots_.find(id);
        if (slot == UuidTable::none)
            continue;
        // Marked here, dropped from the order in one pass at the end.
        locate(entries_[slot].record)->slot = UuidTable::none;
        removed.push_back(std::move(entries_[slot].record));
        slots_.erase(id);
        // The last record takes the freed slot.
        const auto last = static_cast<std::uint32_t>(entries_.size() - 1);
        if (slot != last) {
            // Moving the last record into the hole keeps the array without gaps. Marked positions
            // keep their keys, so the order stays sorted and locate still finds the moved record.
            entries_[slot] = std::move(entries_[last]);
            slots_.assign(entries_[slot].record.id, slot);
            locate(entries_[slot].record)->slot = slot;
        }
        entries_.pop_back();
    }
    std::erase_if(order_, [](const Position& p) { return p.slot == UuidTable::none; });
    return removed;
}

} // namespace orvane
