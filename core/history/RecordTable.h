#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <ranges>
#include <span>
#include <stdexcept>
#include <vector>

#include "core/common/Dates.h"
#include "core/common/Uuid.h"
#include "core/history/HugePageAllocator.h"
#include "core/history/UuidTable.h"

namespace orvane {

// Records in memory: found by id, listed newest first (records of one date by
// id; a record without a date last). `Record` is any value with an `id` and a
// `date`. The records sit in one array, so that loading tens of thousands of
// them is a few allocations; the date order is a separate list of small
// positions, sorted again only when a record arrived out of order.
//
// Not safe for concurrent use, reads included (a read may sort the order).
template <typename Record>
class RecordTable {
public:
    struct Entry {
        Record record;
    };

    std::size_t size() const { return entries_.size(); }
    // Makes room for `count` records.
    void reserve(std::size_t count)
    {
        entries_.reserve(count);
        order_.reserve(count);
        slots_.reserve(count);
    }

    const Record* find(const Uuid& id) const
    {
        const std::uint32_t slot = slots_.find(id);
        return slot == UuidTable::none ? nullptr : &entries_[slot].record;
    }

    // Adds a record, or replaces the one with its id and gives that back.
    std::optional<Record> put(Record&& record);
    // Removes the records with these ids and gives them back; ids that are
    // not in the table are passed over.
    std::vector<Record> erase(std::span<const Uuid> ids);

    // Those of `ids` that are in the table, each once, newest first.
    std::vector<Uuid> newestFirst(std::span<const Uuid> ids) const;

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
    static bool before(const Position& a, const Position& b)
    {
        return a.date != b.date ? a.date < b.date : b.id < a.id;
    }
    static Position positionOf(const Record& record, std::uint32_t slot)
    {
        return {std::isnan(record.date) ? -std::numeric_limits<Date>::infinity() : record.date, record.id, slot};
    }

    void sort() const
    {
        if (sorted_)
            return;
        std::sort(order_.begin(), order_.end(), before);
        sorted_ = true;
    }
    // The position of a record in the sorted order.
    using Order = std::vector<Position, HugePageAllocator<Position>>;
    typename Order::iterator locate(const Record& record)
    {
        return std::lower_bound(order_.begin(), order_.end(), positionOf(record, 0), before);
    }

    std::vector<Entry, HugePageAllocator<Entry>> entries_;
    UuidTable slots_;
    mutable Order order_;
    mutable bool sorted_ = true;
};

template <typename Record>
std::optional<Record> RecordTable<Record>::put(Record&& record)
{
    if (entries_.size() >= UuidTable::none)
        throw std::length_error("RecordTable: too many records");
    const auto next = static_cast<std::uint32_t>(entries_.size());
    // One probe of the id table: a new id gets the next slot.
    if (const std::uint32_t slot = slots_.insert(record.id, next); slot != UuidTable::none) {
        Entry& entry = entries_[slot];
        const Position now = positionOf(record, slot);
        if (positionOf(entry.record, slot).date != now.date) {
            sort();
            order_.erase(locate(entry.record));
            order_.insert(std::upper_bound(order_.begin(), order_.end(), now, before), now);
        }
        std::optional<Record> previous(std::move(entry.record));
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
            entries_.push_back(Entry{std::move(record)});
        } catch (...) {
            order_.pop_back();
            throw;
        }
    } catch (...) {
        slots_.erase(position.id);
        throw;
    }
    sorted_ = inOrder;
    return std::nullopt;
}

template <typename Record>
std::vector<Uuid> RecordTable<Record>::newestFirst(std::span<const Uuid> ids) const
{
    std::vector<bool> chosen(entries_.size());
    std::size_t count = 0;
    for (const Uuid& id : ids) {
        const std::uint32_t slot = slots_.find(id);
        if (slot != UuidTable::none && !chosen[slot]) {
            chosen[slot] = true;
            ++count;
        }
    }
    // A walk of the whole order, or for a few records a sort of their own.
    std::vector<Uuid> result;
    result.reserve(count);
    if (count * 16 < entries_.size()) {
        std::vector<Position> positions;
        positions.reserve(count);
        for (std::uint32_t slot = 0; slot < chosen.size(); ++slot)
            if (chosen[slot])
                positions.push_back(positionOf(entries_[slot].record, slot));
        std::sort(
            positions.begin(), positions.end(), [](const Position& a, const Position& b) { return before(b, a); });
        for (const Position& p : positions)
            result.push_back(p.id);
        return result;
    }
    sort();
    for (auto p = order_.rbegin(); p != order_.rend() && result.size() < count; ++p)
        if (chosen[p->slot])
            result.push_back(p->id);
    return result;
}

template <typename Record>
std::vector<Record> RecordTable<Record>::erase(std::span<const Uuid> ids)
{
    std::vector<Record> removed;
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
