#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/common/Uuid.h"
#include "core/history/HugePageAllocator.h"

namespace orvane {

// A map from UUIDs to numbers below `none`, held in one flat array: open
// addressing with linear probing, at most half full, and removal by moving
// the entries of the run after a removed one back (no tombstones). Finding
// and adding take a probe or two; tens of thousands of ids are one allocation.
class UuidTable {
public:
    static constexpr std::uint32_t none = 0xFFFFFFFF;

    std::size_t size() const { return size_; }
    // Makes room for `count` ids without growing while they are added.
    void reserve(std::size_t count);
    void clear();

    // The number stored for `id`, or `none`.
    std::uint32_t find(const Uuid& id) const;
    // Stores `value` (below `none`) for `id`, replacing the number it had.
    void assign(const Uuid& id, std::uint32_t value);
    // Stores `value` (below `none`) for `id` unless it has a number; gives
    // that number, or `none` when `value` was stored.
    std::uint32_t insert(const Uuid& id, std::uint32_t value);
    // Removes `id`; false when it was not there.
    bool erase(const Uuid& id);

private:
    struct Slot {
        Uuid id;
        std::uint32_t value = none;
    };

    std::size_t home(const Uuid& id) const;
    // The slot holding `id`, or the empty slot where it would go.
    std::size_t probe(const Uuid& id) const;
    // The slot of `id`, added with `value` when it was not there, and
    // whether it was added.
    std::pair<std::size_t, bool> slotFor(const Uuid& id, std::uint32_t value);
    void rehash(std::size_t capacity);

    std::vector<Slot, HugePageAllocator<Slot>> slots_;
    std::size_t size_ = 0;
};

} // namespace orvane
