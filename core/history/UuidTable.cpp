#include "core/history/UuidTable.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace orvane {

namespace {

constexpr std::size_t smallestCapacity = 16;

} // namespace

std::size_t UuidTable::home(const Uuid& id) const
{
    // Ids are mostly random, but a stored file may hold any: all 128 bits
    // are mixed, so that ids differing in a few bytes spread too.
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    std::memcpy(&high, id.bytes().data(), 8);
    std::memcpy(&low, id.bytes().data() + 8, 8);
    std::uint64_t mixed = (high ^ std::rotl(low, 29)) * 0x9E3779B97F4A7C15ull;
    mixed ^= mixed >> 32;
    mixed *= 0xD6E8FEB86659FD93ull;
    mixed ^= mixed >> 32;
    return static_cast<std::size_t>(mixed) & (slots_.size() - 1);
}

std::size_t UuidTable::probe(const Uuid& id) const
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = home(id);
    while (slots_[at].value != none && slots_[at].id != id)
        at = (at + 1) & mask;
    return at;
}

void UuidTable::reserve(std::size_t count)
{
    if (count * 2 > slots_.size())
        rehash(std::bit_ceil(std::max(count * 2, smallestCapacity)));
}

void UuidTable::clear()
{
    slots_.clear();
    size_ = 0;
}

void UuidTable::rehash(std::size_t capacity)
{
    std::vector<Slot, HugePageAllocator<Slot>> old(capacity);
    old.swap(slots_);
    for (const Slot& slot : old)
        if (slot.value != none)
            slots_[probe(slot.id)] = slot;
}

std::uint32_t UuidTable::find(const Uuid& id) const
{
    return slots_.empty() ? none : slots_[probe(id)].value;
}

std::pair<std::size_t, bool> UuidTable::slotFor(const Uuid& id, std::uint32_t value)
{
    if (value == none)
        throw std::invalid_argument("UuidTable: value out of range");
    if (slots_.empty())
        rehash(smallestCapacity);
    std::size_t at = probe(id);
    if (slots_[at].value == none) {
        // Only a new id may grow the table: changing a number never allocates.
        if ((size_ + 1) * 2 > slots_.size()) {
            rehash(slots_.size() * 2);
            at = probe(id);
        }
        slots_[at].id = id;
        slots_[at].value = value;
        ++size_;
        return {at, true};
    }
    return {at, false};
}

void UuidTable::assign(const Uuid& id, std::uint32_t value)
{
    slots_[slotFor(id, value).first].value = value;
}

std::uint32_t UuidTable::insert(const Uuid& id, std::uint32_t value)
{
    const auto [at, added] = slotFor(id, value);
    return added ? none : slots_[at].value;
}

bool UuidTable::erase(const Uuid& id)
{
    if (slots_.empty())
        return false;
    const std::size_t mask = slots_.size() - 1;
    std::size_t hole = probe(id);
    if (slots_[hole].value == none)
        return false;
    // Every later entry of the run whose home is not between the hole and
    // itself would no longer be found past the hole: it moves into it.
    for (std::size_t at = (hole + 1) & mask; slots_[at].value != none; at = (at + 1) & mask) {
        const std::size_t wanted = home(slots_[at].id);
        const bool reachable = hole <= at ? (hole < wanted && wanted <= at) : (hole < wanted || wanted <= at);
        if (!reachable) {
            slots_[hole] = slots_[at];
            hole = at;
        }
    }
    slots_[hole].value = none;
    --size_;
    return true;
}

} // namespace orvane
