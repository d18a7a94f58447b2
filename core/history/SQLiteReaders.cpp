/*
 * Runs one piece of work on several threads at once, each with its own SQLite connection, while
 * the calling thread does its own part. `run` publishes the work under the mutex and advances a
 * round counter. Each `serve` thread wakes on the new round, works only if its index is below
 * `working_`, then decrements `pending_`. `run` waits for `pending_` to reach zero before clearing
 * the work and rethrowing the first failure.
 */
#include "core/history/SQLiteReaders.h"

#include <algorithm>
#include <utility>

namespace orvane {

namespace {

// Each reader reads a part of what the caller's connection reads: its page
// cache stays small (SQLite's default is 2 MB a connection).
constexpr std::string_view readerCache = "PRAGMA cache_size = -512";

} // namespace

SQLiteReaders::SQLiteReaders(std::filesystem::path path, std::size_t count)
    : path_(std::move(path))
    , readers_(count)
{
}

SQLiteReaders::~SQLiteReaders()
{
    // The threads end before the state they wait on goes.
    for (Reader& reader : readers_)
        reader.thread.request_stop();
    // Stop is requested for every thread before the first join, so all of them leave their waits
    // together.
    for (Reader& reader : readers_)
        if (reader.thread.joinable())
            reader.thread.join();
}

void SQLiteReaders::run(const Work& work, const std::function<void()>& alongside, std::size_t count)
{
    if (!started_) {
        for (std::size_t i = 0; i < readers_.size(); ++i)
            if (!readers_[i].thread.joinable())
                readers_[i].thread = std::jthread([this, i](std::stop_token stop) { serve(i, stop); });
        started_ = true;
    }
    {
        std::lock_guard lock(mutex_);
        work_ = &work;
        failure_ = nullptr;
        // The default `all` is clamped: with 4 readers and count 2, readers 0 and 1 work and
        // `pending_` is 2.
        working_ = std::min(count, readers_.size());
        pending_ = working_;
        ++round_;
    }
    changed_.notify_all();
    std::exception_ptr failed;
    try {
        // A failure here is held, not thrown, until the readers finish with `work`.
        alongside();
    } catch (...) {
        failed = std::current_exception();
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return pending_ == 0; });
    work_ = nullptr;
    // The caller's own exception takes precedence over a reader's.
    if (!failed)
        failed = std::exchange(failure_, nullptr);
    lock.unlock();
    if (failed)
        std::rethrow_exception(failed);
}

void SQLiteReaders::serve(std::size_t index, std::stop_token stop)
{
    std::size_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        // This returns false only on a stop request.
        if (!changed_.wait(lock, stop, [&] { return round_ != seen; }))
            return;
        seen = round_;
        // Idle readers skip the round without touching `pending_`, which counts only working ones.
        if (index >= working_)
            continue;
        const Work* work = work_;
        lock.unlock();
        std::exception_ptr failed;
        try {
            Reader& reader = readers_[index];
            // Opening here puts a failure into this round's result; `db` stays null, so the next
            // round tries again.
            if (!reader.db) {
                auto db = std::make_unique<SQLiteDatabase>(path_);
                db->execute(readerCache);
                reader.db = std::move(db);
            }
            (*work)(*reader.db, index);
        } catch (...) {
            failed = std::current_exception();
        }
        lock.lock();
        if (failed && !failure_)
            failure_ = failed;
        if (--pending_ == 0)
            changed_.notify_all();
    }
}

} // namespace orvane
