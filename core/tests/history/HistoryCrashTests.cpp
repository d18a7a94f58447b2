// A process killed in the middle of writing leaves a database that opens
// with every record whose write had returned.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "core/history/HistoryStore.h"
#include "core/history/SQLiteDatabase.h"
#include "core/tests/history/HistoryTestSupport.h"
#include "core/tests/support/TempFolder.h"

using namespace orvane;
using namespace orvane::test;

namespace {

// Runs in the child: adds, updates and deletes records without end and
// reports each id whose add() has returned through the pipe.
[[noreturn]] void writeForever(const std::filesystem::path& folder, int pipe)
{
    HistoryStore store(folder);
    std::string padding(2000, 'x'); // rows large enough to span pages
    for (int i = 0;; ++i) {
        HistoryRecord record = makeRecord(baseDate + i, "Запись " + std::to_string(i) + padding);
        store.add(record);
        char text[37];
        std::memcpy(text, record.id.string().c_str(), 36);
        text[36] = '\n';
        if (::write(pipe, text, sizeof text) != static_cast<ssize_t>(sizeof text))
            ::_exit(3);
        if (i % 7 == 0) {
            record.finalText += " (правка)";
            store.update(record);
        }
        if (i % 11 == 0) // a removal transaction now and then
            store.deleteRecord(makeRecord(baseDate, "нет").id);
    }
}

} // namespace

TEST(HistoryCrash, AProcessKilledMidWriteLosesNoCommittedRecord)
{
    TempFolder folder;
    for (int round = 0; round < 3; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            writeForever(folder.path(), fds[1]);
        }
        ::close(fds[1]);

        // Read until the child has committed a number of records, then kill it
        // without warning while it goes on writing.
        std::set<std::string> committed;
        std::string buffer;
        const std::size_t target = 40 + 15 * static_cast<std::size_t>(round);
        char chunk[512];
        while (committed.size() < target) {
            ssize_t n = ::read(fds[0], chunk, sizeof chunk);
            ASSERT_GT(n, 0) << "the writer stopped early";
            buffer.append(chunk, static_cast<std::size_t>(n));
            for (std::size_t end; (end = buffer.find('\n')) != std::string::npos; buffer.erase(0, end + 1))
                committed.insert(buffer.substr(0, end));
        }
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        // Ids reported after the last full read are committed too.
        while (true) {
            ssize_t n = ::read(fds[0], chunk, sizeof chunk);
            if (n <= 0)
                break;
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
        for (std::size_t end; (end = buffer.find('\n')) != std::string::npos; buffer.erase(0, end + 1))
            committed.insert(buffer.substr(0, end));
        ::close(fds[0]);

        {
            SQLiteDatabase db(folder / "history.sqlite");
            auto check = db.query("PRAGMA integrity_check");
            ASSERT_EQ(check.size(), 1u);
            EXPECT_EQ(check[0][0], SQLiteDatabase::Value(std::string("ok")));
        }
        HistoryStore store(folder.path());
        auto records = store.all();
        EXPECT_FALSE(store.storageError());
        std::set<std::string> stored;
        for (const auto& r : records)
            stored.insert(r.id.string());
        for (const auto& id : committed)
            EXPECT_TRUE(stored.contains(id)) << "lost " << id << " in round " << round;
    }
}
