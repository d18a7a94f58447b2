#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/history/SQLiteDatabase.h"

namespace orvane {

// Connections of their own to one database file, each used by a thread of
// its own, for reading parts of one question at the same time as the
// caller's connection reads another part. The threads start at the first
// `run` and wait for work between runs; each opens its connection at its
// first piece of work (a reader whose file cannot be opened fails that run
// and tries again at the next).
//
// Each reader starts its own read transaction: readers that run at once see
// the same state of the file only when no connection committed meanwhile
// (see "PRAGMA data_version"). The file is to exist already in the WAL
// journal, as SQLiteDatabase leaves it: readers that open a new file at once
// may find it locked by each other while it is given that journal.
class SQLiteReaders {
public:
    SQLiteReaders(std::filesystem::path path, std::size_t count);
    ~SQLiteReaders();
    SQLiteReaders(const SQLiteReaders&) = delete;
    SQLiteReaders& operator=(const SQLiteReaders&) = delete;

    std::size_t size() const { return readers_.size(); }

    using Work = std::function<void(SQLiteDatabase& db, std::size_t reader)>;
    // Calls `work` on the first `count` readers (every one by default) at
    // once, then `alongside` on the calling thread, and returns when all are
    // done; the other readers stay idle. The first exception thrown (by a
    // reader, or opening its connection) passes on, after all are done. One
    // run at a time.
    void run(const Work& work, const std::function<void()>& alongside, std::size_t count = all);
    static constexpr std::size_t all = static_cast<std::size_t>(-1);

private:
    struct Reader {
        std::unique_ptr<SQLiteDatabase> db;
        std::jthread thread;
    };
    void serve(std::size_t index, std::stop_token stop);

    const std::filesystem::path path_;
    std::vector<Reader> readers_;
    bool started_ = false;

    std::mutex mutex_;
    std::condition_variable_any changed_;
    const Work* work_ = nullptr;
    std::size_t round_ = 0;   // counts the runs; a reader works once per round
    std::size_t working_ = 0; // readers that work in this round: the first ones
    std::size_t pending_ = 0; // readers still working in this round
    std::exception_ptr failure_;
};

} // namespace orvane
