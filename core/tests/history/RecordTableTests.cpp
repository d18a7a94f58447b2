#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "core/history/RecordTable.h"
#include "core/tests/history/HistoryTestSupport.h"

using namespace orvane;
using namespace orvane::test;

namespace {

std::vector<Uuid> idsOf(const RecordTable<HistoryRecord>& table)
{
    std::vector<Uuid> ids;
    for (const auto& entry : table.newestFirst())
        ids.push_back(entry.record.id);
    return ids;
}

// The order the history lists: newest first, one date by id, no date last.
std::vector<Uuid> expectedOrder(const std::map<Uuid, HistoryRecord>& model)
{
    std::vector<const HistoryRecord*> records;
    for (const auto& [id, record] : model)
        records.push_back(&record);
    auto key = [](const HistoryRecord* r) {
        return std::tuple(std::isnan(r->date) ? -std::numeric_limits<Date>::infinity() : r->date, r->id);
    };
    std::sort(records.begin(), records.end(), [&](const HistoryRecord* a, const HistoryRecord* b) {
        auto [aDate, aID] = key(a);
        auto [bDate, bID] = key(b);
        return aDate != bDate ? aDate > bDate : aID < bID;
    });
    std::vector<Uuid> ids;
    for (const HistoryRecord* record : records)
        ids.push_back(record->id);
    return ids;
}

// Equal records, a date that is not a number included.
bool same(const HistoryRecord& a, const HistoryRecord& b)
{
    return a.id == b.id && a.finalText == b.finalText
        && (a.date == b.date || (std::isnan(a.date) && std::isnan(b.date)));
}

bool same(const std::optional<HistoryRecord>& a, const std::optional<HistoryRecord>& b)
{
    return a && b ? same(*a, *b) : a.has_value() == b.has_value();
}

void expectSame(const RecordTable<HistoryRecord>& table, const std::map<Uuid, HistoryRecord>& model)
{
    ASSERT_EQ(table.size(), model.size());
    ASSERT_EQ(idsOf(table), expectedOrder(model));
    for (const auto& [id, record] : model) {
        const HistoryRecord* found = table.find(id);
        ASSERT_TRUE(found);
        EXPECT_TRUE(same(*found, record)) << id.string();
    }
    // Some of the ids, in any order, named twice or never there, come back
    // newest first and once each: many of them (the whole order walked) and
    // a few (sorted alone).
    const std::vector<Uuid> order = expectedOrder(model);
    for (const std::size_t every : {2u, 41u}) {
        std::vector<Uuid> asked{Uuid::random()};
        std::vector<Uuid> expected;
        for (std::size_t i = 0; i < order.size(); i += every) {
            asked.insert(asked.begin(), order[i]);
            expected.push_back(order[i]);
        }
        if (!expected.empty())
            asked.push_back(expected.back());
        EXPECT_EQ(table.newestFirst(asked), expected) << "every " << every;
    }
}

} // namespace

// Records added in and out of date order, replaced with and without a new
// date, and removed in batches (with ids that are gone or were never there)
// are found and listed as a plain map of them says, at every step.
TEST(RecordTable, AgreesWithAPlainMapThroughAddsReplacementsAndRemovals)
{
    std::mt19937 random(23);
    // Few distinct dates, so that many records share one; some have none.
    auto randomDate = [&] {
        return random() % 12 == 0 ? std::numeric_limits<Date>::quiet_NaN() : baseDate + (random() % 40) * 60.0;
    };
    RecordTable<HistoryRecord> table;
    std::map<Uuid, HistoryRecord> model;
    std::vector<Uuid> seen;
    for (int step = 0; step < 1500; ++step) {
        const auto choice = random() % 10;
        if (choice < 5 || seen.empty()) {
            // Mostly the newest so far, as dictations arrive; sometimes older.
            const Date date = choice < 3 ? baseDate + 3600 + step : randomDate();
            HistoryRecord record = makeRecord(date, "текст " + std::to_string(step));
            seen.push_back(record.id);
            model[record.id] = record;
            EXPECT_EQ(table.put(std::move(record)), std::nullopt);
        } else if (choice < 8) {
            // A new state of a record, which may have gone meanwhile.
            HistoryRecord record = makeRecord(randomDate(), "правка " + std::to_string(step));
            record.id = seen[random() % seen.size()];
            if (choice == 5 && model.contains(record.id))
                record.date = model[record.id].date; // same date, new text
            auto previous = model.find(record.id);
            auto expected = previous == model.end() ? std::nullopt : std::optional(previous->second);
            model[record.id] = record;
            EXPECT_TRUE(same(table.put(std::move(record)), expected));
        } else {
            std::vector<Uuid> ids;
            for (auto count = random() % 6; count > 0; --count)
                ids.push_back(seen[random() % seen.size()]);
            if (!ids.empty())
                ids.push_back(ids.front()); // named twice
            ids.push_back(Uuid::random());  // never there
            std::vector<Uuid> expected;
            for (const Uuid& id : ids)
                if (model.erase(id))
                    expected.push_back(id);
            std::vector<Uuid> removed;
            for (const HistoryRecord& record : table.erase(ids))
                removed.push_back(record.id);
            EXPECT_EQ(removed, expected);
        }
        if (step % 25 == 0)
            expectSame(table, model);
    }
    expectSame(table, model);

    // Everything at once.
    std::vector<Uuid> all = idsOf(table);
    EXPECT_EQ(table.erase(all).size(), all.size());
    EXPECT_EQ(table.size(), 0u);
    EXPECT_TRUE(idsOf(table).empty());
}

// A table loaded oldest first needs no sorting and one loaded in any order
// lists the same; a search key stays with its record until it is replaced.
TEST(RecordTable, ListsNewestFirstWhateverTheArrivalOrder)
{
    std::vector<HistoryRecord> records;
    for (int i = 0; i < 50; ++i)
        records.push_back(makeRecord(baseDate + i, "запись"));
    const std::vector<Uuid> newestFirst = [&] {
        std::vector<Uuid> ids;
        for (auto r = records.rbegin(); r != records.rend(); ++r)
            ids.push_back(r->id);
        return ids;
    }();
    for (int round = 0; round < 3; ++round) {
        std::vector<HistoryRecord> arrival = records;
        if (round == 1)
            std::reverse(arrival.begin(), arrival.end());
        if (round == 2)
            std::shuffle(arrival.begin(), arrival.end(), std::mt19937(5));
        RecordTable<HistoryRecord> table;
        table.reserve(arrival.size());
        for (auto& record : arrival)
            table.put(std::move(record));
        EXPECT_EQ(idsOf(table), newestFirst) << "round " << round;
    }

    RecordTable<HistoryRecord> table;
    HistoryRecord first = makeRecord(baseDate, "первая");
    table.put(HistoryRecord(first));
    table.put(makeRecord(baseDate + 1, "вторая"));
    auto older = [&]() -> const RecordTable<HistoryRecord>::Entry& { return *std::next(table.newestFirst().begin()); };
    first.finalText = "новая";
    EXPECT_EQ(table.put(HistoryRecord(first))->finalText, "первая");
    EXPECT_EQ(older().record.finalText, "новая");
}
