#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

#include "core/common/Uuid.h"
#include "core/history/UuidTable.h"

using namespace orvane;

namespace {

// Random ids, and ids that differ in one or two bytes only (crowding a hash
// that would look at part of the id).
Uuid randomID(std::mt19937& random)
{
    std::array<std::uint8_t, 16> bytes;
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return Uuid(bytes);
}

Uuid nearID(std::mt19937& random)
{
    std::array<std::uint8_t, 16> bytes{};
    bytes[15] = static_cast<std::uint8_t>(random());
    bytes[random() % 16] = static_cast<std::uint8_t>(random() % 4);
    return Uuid(bytes);
}

void expectSame(const UuidTable& table, const std::map<Uuid, std::uint32_t>& model, const std::vector<Uuid>& seen)
{
    ASSERT_EQ(table.size(), model.size());
    for (const Uuid& id : seen) {
        auto found = model.find(id);
        ASSERT_EQ(table.find(id), found == model.end() ? UuidTable::none : found->second) << id.string();
    }
}

} // namespace

// Adds, changes and removals in random order, through growth from empty and
// from a reserved size, agree with std::map at every step.
TEST(UuidTable, AgreesWithAMapThroughAddsRemovalsAndGrowth)
{
    struct Case {
        const char* what;
        Uuid (*makeID)(std::mt19937&);
        std::size_t reserved;
    };
    const std::vector<Case> cases = {
        {"random ids", &randomID, 0},
        {"random ids, reserved", &randomID, 3000},
        {"ids one byte apart", &nearID, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 random(41);
        UuidTable table;
        table.reserve(c.reserved);
        std::map<Uuid, std::uint32_t> model;
        std::vector<Uuid> seen;
        for (int step = 0; step < 6000; ++step) {
            const auto choice = random() % 10;
            if (choice < 6 || seen.empty()) {
                // A new id, or a new number for one seen before.
                const Uuid id = choice < 4 || seen.empty() ? c.makeID(random) : seen[random() % seen.size()];
                const auto value = static_cast<std::uint32_t>(random() % 100000);
                if (random() % 2 == 0) {
                    table.assign(id, value);
                    model[id] = value;
                } else {
                    // Kept when the id has a number: that number comes back.
                    const auto [held, added] = model.try_emplace(id, value);
                    EXPECT_EQ(table.insert(id, value), added ? UuidTable::none : held->second);
                }
                seen.push_back(id);
            } else {
                // A removal, of an id that may have gone already.
                const Uuid id = seen[random() % seen.size()];
                EXPECT_EQ(table.erase(id), model.erase(id) == 1);
            }
            if (step % 97 == 0)
                expectSame(table, model, seen);
        }
        expectSame(table, model, seen);
        // Emptied one by one, and filled again.
        for (const Uuid& id : seen) {
            table.erase(id);
            model.erase(id);
        }
        expectSame(table, model, seen);
        table.assign(seen.front(), 7);
        EXPECT_EQ(table.find(seen.front()), 7u);
        EXPECT_EQ(table.size(), 1u);
    }
}

TEST(UuidTable, EmptyTablesFindNothingAndTheReservedNumberIsRefused)
{
    UuidTable table;
    const Uuid id = Uuid::random();
    EXPECT_EQ(table.find(id), UuidTable::none);
    EXPECT_FALSE(table.erase(id));
    EXPECT_THROW(table.assign(id, UuidTable::none), std::invalid_argument);
    EXPECT_THROW(table.insert(id, UuidTable::none), std::invalid_argument);
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.insert(id, 3), UuidTable::none);
    EXPECT_EQ(table.insert(id, 3), 3u); // there already, with the same number
    table.clear();
    EXPECT_EQ(table.find(id), UuidTable::none);
    EXPECT_EQ(table.size(), 0u);
}
