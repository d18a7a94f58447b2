#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

#include "core/common/OrvaneError.h"
#include "core/history/SQLiteDatabase.h"
#include "core/history/SQLiteReaders.h"
#include "core/tests/support/TempFolder.h"

using namespace orvane;
using orvane::test::TempFolder;

namespace {

// Participants that each wait until all of them have arrived: when they do
// not run at the same time, the wait ends at its (generous) limit instead.
class Meeting {
public:
    explicit Meeting(std::size_t expected)
        : expected_(expected)
    {
    }
    // Whether everyone arrived.
    bool arriveAndWait()
    {
        std::unique_lock lock(mutex_);
        ++arrived_;
        all_.notify_all();
        return all_.wait_for(lock, std::chrono::seconds(60), [this] { return arrived_ == expected_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable all_;
    std::size_t arrived_ = 0;
    const std::size_t expected_;
};

} // namespace

// Each run gives every reader the work once, at the same time as the
// caller's own part, on a connection that sees what was committed before.
TEST(SQLiteReaders, EveryReaderWorksOncePerRunAlongsideTheCaller)
{
    TempFolder folder;
    const auto file = folder / "readers.sqlite";
    SQLiteDatabase writer(file);
    writer.execute("CREATE TABLE t (x INTEGER)");
    SQLiteReaders readers(file, 3);
    ASSERT_EQ(readers.size(), 3u);

    for (std::int64_t round = 1; round <= 3; ++round) {
        writer.execute("INSERT INTO t (x) VALUES (?)", {round});
        Meeting meeting(readers.size() + 1);
        std::mutex mutex;
        std::multiset<std::size_t> workers;
        std::vector<std::int64_t> counts;
        std::atomic<int> apart = 0;
        readers.run(
            [&](SQLiteDatabase& db, std::size_t reader) {
                const auto count = db.integers("SELECT count(*) FROM t");
                if (!meeting.arriveAndWait())
                    ++apart;
                std::lock_guard lock(mutex);
                workers.insert(reader);
                counts.insert(counts.end(), count.begin(), count.end());
            },
            [&] {
                if (!meeting.arriveAndWait())
                    ++apart;
            });
        EXPECT_EQ(apart, 0) << round;
        EXPECT_EQ(workers, (std::multiset<std::size_t>{0, 1, 2})) << round;
        EXPECT_EQ(counts, std::vector<std::int64_t>(3, round)) << round;
    }
}

// A run on fewer readers gives the work to the first ones only, alongside
// the caller; the next run on all of them gives it to every one.
TEST(SQLiteReaders, ARunOnFewerReadersWorksOnTheFirstOnes)
{
    TempFolder folder;
    const auto file = folder / "readers.sqlite";
    SQLiteDatabase creator(file);
    SQLiteReaders readers(file, 3);
    for (const std::size_t count :
        {std::size_t{1}, std::size_t{0}, std::size_t{2}, SQLiteReaders::all, std::size_t{9}}) {
        std::mutex mutex;
        std::multiset<std::size_t> workers;
        bool alongside = false;
        readers.run(
            [&](SQLiteDatabase&, std::size_t reader) {
                std::lock_guard lock(mutex);
                workers.insert(reader);
            },
            [&] { alongside = true; }, count);
        std::multiset<std::size_t> expected;
        for (std::size_t reader = 0; reader < std::min(count, readers.size()); ++reader)
            expected.insert(reader);
        EXPECT_EQ(workers, expected) << count;
        EXPECT_TRUE(alongside) << count;
    }
}

// A failure passes on to the caller once every part has ended; the next run
// works again.
TEST(SQLiteReaders, AFailurePassesOnAfterEveryPartEnded)
{
    TempFolder folder;
    const auto file = folder / "readers.sqlite";
    SQLiteDatabase creator(file);
    SQLiteReaders readers(file, 2);
    std::atomic<int> ended = 0;
    EXPECT_THROW(readers.run(
                     [&](SQLiteDatabase&, std::size_t reader) {
                         ++ended;
                         if (reader == 1)
                             throw std::runtime_error("reader");
                     },
                     [&] { ++ended; }),
        std::runtime_error);
    EXPECT_EQ(ended, 3);

    EXPECT_THROW(
        readers.run([](SQLiteDatabase&, std::size_t) {}, [] { throw std::logic_error("caller"); }), std::logic_error);

    ended = 0;
    readers.run([&](SQLiteDatabase&, std::size_t) { ++ended; }, [&] { ++ended; });
    EXPECT_EQ(ended, 3);
}

// A reader whose file cannot be opened fails the run with a storage error.
TEST(SQLiteReaders, AFileThatCannotBeOpenedFailsTheRun)
{
    TempFolder folder;
    SQLiteReaders readers(folder / "missing" / "readers.sqlite", 1);
    bool worked = false;
    EXPECT_THROW(readers.run([&](SQLiteDatabase&, std::size_t) { worked = true; }, [] {}), OrvaneError);
    EXPECT_FALSE(worked);
}
