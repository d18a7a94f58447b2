#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/common/Uuid.h"
#include "core/history/SQLiteDatabase.h"
#include "core/tests/support/TempFolder.h"

using namespace orvane;
using Blob = SQLiteDatabase::Blob;
using Reading = SQLiteDatabase::Reading;

namespace {

using Rows = std::vector<std::pair<std::string, Blob>>;

// A table laid out as the history's is: a text key with its own index, so
// that the pages of the two trees interleave in the file; most rows fit a
// page, some spill into overflow pages.
void addRows(SQLiteDatabase& db, std::mt19937& random, int count)
{
    db.execute("CREATE TABLE IF NOT EXISTS records (id TEXT PRIMARY KEY, json BLOB NOT NULL)");
    db.execute("BEGIN");
    for (int i = 0; i < count; ++i) {
        Blob body(random() % 50 == 0 ? 9000 + random() % 3000 : 200 + random() % 1800);
        for (auto& byte : body)
            byte = static_cast<std::uint8_t>(random());
        db.execute("INSERT OR REPLACE INTO records (id, json) VALUES (?, ?)", {Uuid::random().string(), body});
    }
    db.execute("COMMIT");
}

Rows scan(SQLiteDatabase& db, Reading reading)
{
    Rows rows;
    db.forEachRow(
        "SELECT id, json FROM records", {},
        [&](std::span<const SQLiteDatabase::ColumnView> row) {
            const auto blob = std::get<SQLiteDatabase::BlobView>(row[1]);
            rows.emplace_back(std::string(std::get<std::string_view>(row[0])), Blob(blob.begin(), blob.end()));
        },
        reading);
    return rows;
}

// How many read calls this process has made so far.
long readCalls()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long value = 0;
    while (io >> key >> value)
        if (key == "syscr:")
            return value;
    return -1;
}

} // namespace

// A table changed in every way a history changes (rows added, replaced,
// removed, pages freed and used again; changes in the WAL, or written back
// into the file) reads the same in blocks as page by page, every time.
TEST(SQLiteReadAhead, ReadsInBlocksWhatSQLiteReadsPageByPage)
{
    test::TempFolder folder;
    const auto path = folder / "history.sqlite";
    // A new connection for each scan: nothing in SQLite's page cache.
    auto freshScan = [&](Reading reading) {
        SQLiteDatabase db(path);
        return scan(db, reading);
    };
    SQLiteDatabase db(path);
    std::mt19937 random(8);
    addRows(db, random, 1200);
    db.execute("PRAGMA wal_checkpoint(TRUNCATE)");
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const Rows before = freshScan(Reading::pageByPage);
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(freshScan(Reading::inBlocks), before);

        // Every third row goes, a few hundred others get new bodies, and new
        // rows take the freed pages.
        db.execute("BEGIN");
        for (std::size_t i = 0; i < before.size(); i += 3)
            db.execute("DELETE FROM records WHERE id = ?", {before[i].first});
        for (int i = 0; i < 300; ++i)
            db.execute("INSERT OR REPLACE INTO records (id, json) VALUES (?, ?)",
                {before[1 + 3 * (random() % (before.size() / 3 - 1))].first, Blob(100 + random() % 4000, 7)});
        db.execute("COMMIT");
        if (round % 2 == 1)
            db.execute("PRAGMA wal_checkpoint(TRUNCATE)");
        addRows(db, random, 300);
    }
    EXPECT_EQ(freshScan(Reading::inBlocks), freshScan(Reading::pageByPage));
}

// Another connection that rewrites every row and writes the WAL back into
// the file while a scan runs changes nothing the scan reads; the next scan
// reads the new rows, also where the whole table fitted the buffer of the
// scan before.
TEST(SQLiteReadAhead, AScanReadsItsSnapshotWhileAnotherConnectionWrites)
{
    for (int rows : {100, 2000}) {
        SCOPED_TRACE(rows);
        test::TempFolder folder;
        SQLiteDatabase writer(folder / "history.sqlite");
        std::mt19937 random(9);
        addRows(writer, random, rows);
        writer.execute("PRAGMA wal_checkpoint(TRUNCATE)");
        const Rows before = scan(writer, Reading::pageByPage);

        // Nothing in its page cache: the scan reads the file.
        SQLiteDatabase reader(folder / "history.sqlite");
        Rows during;
        reader.forEachRow(
            "SELECT id, json FROM records", {},
            [&](std::span<const SQLiteDatabase::ColumnView> row) {
                if (during.size() == before.size() / 2) {
                    // Same sizes: every page is written again where it was.
                    writer.execute("UPDATE records SET json = zeroblob(length(json))");
                    writer.execute("PRAGMA wal_checkpoint(PASSIVE)");
                }
                const auto blob = std::get<SQLiteDatabase::BlobView>(row[1]);
                during.emplace_back(std::string(std::get<std::string_view>(row[0])), Blob(blob.begin(), blob.end()));
            },
            Reading::inBlocks);
        EXPECT_EQ(during, before);

        writer.execute("PRAGMA wal_checkpoint(TRUNCATE)");
        const Rows after = scan(reader, Reading::inBlocks);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i)
            ASSERT_EQ(after[i].second, Blob(before[i].second.size(), 0)) << i;
    }
}

// The point of it: a table of a few megabytes takes a small part of the read
// calls that SQLite's page-by-page reading takes.
TEST(SQLiteReadAhead, ReadsAWholeTableInFewCalls)
{
    test::TempFolder folder;
    {
        SQLiteDatabase db(folder / "history.sqlite");
        std::mt19937 random(10);
        addRows(db, random, 8000);
        db.execute("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    ASSERT_GE(readCalls(), 0);
    auto callsOfScan = [&](Reading reading) {
        // A fresh connection: nothing in SQLite's page cache yet.
        SQLiteDatabase db(folder / "history.sqlite");
        const long before = readCalls();
        EXPECT_GT(scan(db, reading).size(), 7000u);
        return readCalls() - before;
    };
    const long pageByPage = callsOfScan(Reading::pageByPage);
    const long inBlocks = callsOfScan(Reading::inBlocks);
    EXPECT_GT(pageByPage, 2000);
    EXPECT_LT(inBlocks * 10, pageByPage) << inBlocks << " calls in blocks, " << pageByPage << " page by page";
}
