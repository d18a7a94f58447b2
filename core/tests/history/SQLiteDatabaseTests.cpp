/*
 * Tests the SQLite wrapper against real database files in temporary folders. Fixture tests get a
 * new test.sqlite for each test, while tests that need their own paths or two connections open
 * them directly. The tests cover binding and reading back each value kind, storage errors whose
 * message starts with the failing stage (open, prepare or step), integer reads that stop early,
 * the busy wait between two writers, and the page cache being released and filled again. Every
 * error check goes through storageText.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "core/common/OrvaneError.h"
#include "core/history/SQLiteDatabase.h"
#include "core/tests/support/TempFolder.h"

using namespace orvane;
using Value = SQLiteDatabase::Value;
using Blob = SQLiteDatabase::Blob;

namespace {

// Runs work and returns the message of the OrvaneError it throws, after checking that the error's
// kind is storage. If work returns normally, it records a failure and returns an empty string, so
// a following starts_with check fails as well. Exceptions of any other type are not caught here
// and end the test.
std::string storageText(const std::function<void()>& work)
{
    try {
        work();
    } catch (const OrvaneError& error) {
        EXPECT_EQ(error.kind(), OrvaneError::Case::storage);
        return error.message();
    }
    ADD_FAILURE() << "no error thrown";
    return {};
}

class SQLiteDatabaseTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    // Declared after folder, and members are built in declaration order, so the folder exists
    // before the file is opened inside it.
    SQLiteDatabase db{folder / "test.sqlite"};
};

} // namespace

TEST_F(SQLiteDatabaseTest, OpensInWalModeWithAFreshUserVersion)
{
    EXPECT_EQ(db.userVersion(), 0);
    db.setUserVersion(1);
    EXPECT_EQ(db.userVersion(), 1);
    // journal_mode comes back as one row with one column; the text wal shows that the file is in
    // write-ahead logging mode right after opening.
    auto rows = db.query("PRAGMA journal_mode");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], Value(std::string("wal")));
    // A statement that yields a row is accepted by execute.
    EXPECT_NO_THROW(db.execute("PRAGMA journal_mode=WAL"));
}

TEST_F(SQLiteDatabaseTest, BindsAndReadsEveryKindOfValue)
{
    // The columns have no declared type, so each value keeps the storage class it was bound with;
    // the typeof query below checks that.
    db.execute("CREATE TABLE t (a, b, c, d, e, f)");
    // The last string holds an embedded zero byte. It only compares equal after the round trip if
    // binding and reading use the string's length rather than a terminating zero.
    const std::vector<Value> values{
        std::string("ёж 👍"), 2.5, std::int64_t{-7}, Blob{0, 1, 255}, SQLiteDatabase::Null{}, std::string("a\0b", 3)};
    db.execute("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)", values);
    auto rows = db.query("SELECT a, b, c, d, e, f FROM t");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], values);
    auto types = db.query("SELECT typeof(a), typeof(b), typeof(c), typeof(d), typeof(e) FROM t");
    EXPECT_EQ(types[0],
        (std::vector<Value>{std::string("text"), std::string("real"), std::string("integer"), std::string("blob"),
            std::string("null")}));
}

TEST_F(SQLiteDatabaseTest, EmptyBlobsAndTextsAreNotNull)
{
    db.execute("CREATE TABLE t (b, s)");
    // An empty blob and an empty string must be bound as zero-length values, not as NULL; typeof
    // and length read back blob, text and 0.
    db.execute("INSERT INTO t VALUES (?, ?)", {Blob{}, std::string()});
    EXPECT_EQ(db.query("SELECT typeof(b), typeof(s), length(b) FROM t")[0],
        (std::vector<Value>{std::string("blob"), std::string("text"), std::int64_t{0}}));
    EXPECT_EQ(db.query("SELECT b, s FROM t")[0], (std::vector<Value>{Blob{}, std::string()}));
}

TEST_F(SQLiteDatabaseTest, QueryWithoutMatchesGivesNoRows)
{
    db.execute("CREATE TABLE t (x)");
    // A bound query that matches nothing returns an empty vector instead of throwing.
    EXPECT_TRUE(db.query("SELECT x FROM t WHERE x = ?", {std::int64_t{1}}).empty());
}

TEST_F(SQLiteDatabaseTest, BoundValuesAreNeverSql)
{
    db.execute("CREATE TABLE t (x TEXT)");
    // The text is bound as a parameter, so its quote and semicolon stay data: the table survives
    // and the exact text is read back.
    const std::string hostile = "x'); DROP TABLE t; --";
    db.execute("INSERT INTO t VALUES (?)", {hostile});
    EXPECT_EQ(db.query("SELECT x FROM t")[0][0], Value(hostile));
}

TEST_F(SQLiteDatabaseTest, FailuresNameTheirStage)
{
    db.execute("CREATE TABLE t (id TEXT PRIMARY KEY)");
    db.execute("INSERT INTO t VALUES (?)", {std::string("a")});

    // A syntax error, an unknown table, and two values bound to one placeholder all fail before
    // any step, so each reports prepare. The duplicate key passes prepare and fails on step, and
    // SQLite's UNIQUE text is kept in its message.
    EXPECT_TRUE(storageText([&] { db.execute("SELEKT 1"); }).starts_with("prepare: "));
    EXPECT_TRUE(storageText([&] { db.query("SELECT * FROM missing"); }).starts_with("prepare: "));
    EXPECT_TRUE(storageText([&] {
        db.execute("SELECT ?", {std::int64_t{1}, std::int64_t{2}});
    }).starts_with("prepare: "));
    std::string duplicate = storageText([&] { db.execute("INSERT INTO t VALUES (?)", {std::string("a")}); });
    EXPECT_TRUE(duplicate.starts_with("step: ")) << duplicate;
    EXPECT_NE(duplicate.find("UNIQUE"), std::string::npos) << duplicate;

    // No statement was left open: a new transaction and DDL still work.
    db.execute("BEGIN");
    db.execute("DROP TABLE t");
    db.execute("COMMIT");
    // Dropping the only table leaves sqlite_master empty, which shows that the COMMIT took effect.
    EXPECT_TRUE(db.query("SELECT name FROM sqlite_master").empty());
}

TEST_F(SQLiteDatabaseTest, AFailingStepAfterSomeRowsThrowsAndLeavesNothingOpen)
{
    db.execute("CREATE TABLE t (n INTEGER, x TEXT)");
    // The third row's text is not valid JSON. json(x) therefore fails only when the step reaches
    // that row, after two rows were already produced.
    db.execute("INSERT INTO t VALUES (1, '1'), (2, '2'), (3, '{')");
    std::string text = storageText([&] { db.query("SELECT json(x) FROM t ORDER BY n"); });
    EXPECT_TRUE(text.starts_with("step: ")) << text;
    // Dropping t is refused while a statement reading it is still active, so this shows that the
    // failed query's statement was ended.
    EXPECT_NO_THROW(db.execute("DROP TABLE t"));
}

// Integers read until a row is not wanted: the rows before it, and the
// statement ended (the table can then be dropped).
TEST_F(SQLiteDatabaseTest, IntegersEndBeforeTheFirstRowNotWanted)
{
    db.execute("CREATE TABLE t (n INTEGER)");
    db.execute("INSERT INTO t VALUES (1), (2), (3), (4)");
    const std::string sql = "SELECT n FROM t ORDER BY n";
    // Worked case: with n < 3 the predicate accepts 1 and 2, rejects 3, and reading stops there,
    // so 4 is never offered. A predicate that is always false gives nothing; one that is always
    // true matches the call without a predicate.
    EXPECT_EQ(db.integers(sql, {}, [](std::int64_t n) { return n < 3; }), (std::vector<std::int64_t>{1, 2}));
    EXPECT_TRUE(db.integers(sql, {}, [](std::int64_t) { return false; }).empty());
    EXPECT_EQ(db.integers(sql, {}, [](std::int64_t) { return true; }), db.integers(sql));
    EXPECT_EQ(db.integers(sql), (std::vector<std::int64_t>{1, 2, 3, 4}));
    EXPECT_NO_THROW(db.execute("DROP TABLE t"));
}

TEST(SQLiteDatabase, OpeningInAMissingFolderFails)
{
    test::TempFolder folder;
    // The folder named missing was never created, so the constructor fails and the message starts
    // with open:.
    std::string text = storageText([&] { SQLiteDatabase db(folder / "missing" / "x.sqlite"); });
    EXPECT_TRUE(text.starts_with("open: ")) << text;
}

TEST(SQLiteDatabase, OpeningAFileThatIsNoDatabaseFails)
{
    test::TempFolder folder;
    {
        // 4096 bytes of x give a file that exists but has no valid database header; only the not a
        // database text is checked, not the stage.
        std::FILE* f = std::fopen((folder / "x.sqlite").c_str(), "wb");
        std::string junk(4096, 'x');
        std::fwrite(junk.data(), 1, junk.size(), f);
        std::fclose(f);
    }
    std::string text = storageText([&] { SQLiteDatabase db(folder / "x.sqlite"); });
    EXPECT_NE(text.find("not a database"), std::string::npos) << text;
}

TEST(SQLiteDatabase, WaitsForAnotherWriterUpToTheBusyTimeout)
{
    test::TempFolder folder;
    SQLiteDatabase first(folder / "x.sqlite");
    first.execute("CREATE TABLE t (x)");
    SQLiteDatabase second(folder / "x.sqlite");
    // BEGIN IMMEDIATE takes the write lock on first. second's insert then keeps retrying and
    // finally fails at step; the 1900 ms lower bound shows it waited instead of failing at once.
    first.execute("BEGIN IMMEDIATE");
    auto started = std::chrono::steady_clock::now();
    std::string text = storageText([&] { second.execute("INSERT INTO t VALUES (1)"); });
    auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_TRUE(text.starts_with("step: ")) << text;
    EXPECT_GE(waited, std::chrono::milliseconds(1900));
    first.execute("COMMIT");
    // Once COMMIT releases the lock, the same insert on second goes through.
    EXPECT_NO_THROW(second.execute("INSERT INTO t VALUES (1)"));
}

TEST_F(SQLiteDatabaseTest, ReleasingMemoryEmptiesThePageCacheAndReadingFillsItAgain)
{
    db.execute("CREATE TABLE t (text TEXT)");
    // A recursive count from 1 to 2000 inserts 2000 rows of 500 x characters each, about a
    // megabyte of text.
    db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
               "INSERT INTO t SELECT printf('%.500c', 'x') FROM n");
    // No row contains y, so the LIKE scan must read every page and returns 0; this is what fills
    // the page cache past 500000 bytes.
    const std::string count = "SELECT count(*) FROM t WHERE text LIKE '%y%'";
    EXPECT_EQ(db.integers(count), std::vector<std::int64_t>{0});
    const std::int64_t filled = db.cachedBytes();
    EXPECT_GT(filled, 500'000);

    // releaseMemory must bring the cache below a tenth of what was filled; running the same scan
    // afterwards reads the pages in again.
    db.releaseMemory();
    EXPECT_LT(db.cachedBytes(), filled / 10);

    EXPECT_EQ(db.integers(count), std::vector<std::int64_t>{0});
    EXPECT_GT(db.cachedBytes(), 500'000);
}
