/*
 * Runs tasks on one worker thread in order of due time. Timers are kept in two maps under a single
 * mutex: tasks_ maps a Key of due time and id to its task, and keys_ finds a task's Key by id so
 * that cancel can remove it. after and cancel may be called from any thread; they notify wake_ so
 * that the worker recomputes its wait. The worker runs each task with the mutex released, so a
 * task may post to or cancel on this same scheduler.
 */
#include "core/common/ThreadScheduler.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "core/common/CoreLog.h"

namespace orvane {

ThreadScheduler::ThreadScheduler(std::string name)
    : name_(std::move(name))
    , worker_([this] { run(); })
{
}

ThreadScheduler::~ThreadScheduler()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        tasks_.clear();
        keys_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

const Clock& ThreadScheduler::clock() const
{
    return SystemClock::shared();
}

void ThreadScheduler::post(Task task)
{
    after(0, std::move(task));
}

Scheduler::TimerId ThreadScheduler::after(double seconds, Task task)
{
    // NaN and negative delays run as soon as possible. Tasks with the same due time run in id
    // order, so posts keep their order.
    const double delay = std::isnan(seconds) || seconds < 0 ? 0 : seconds;
    TimerId id = 0;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        // Once stopping has begun, an id is still returned but nothing is scheduled, and
        // cancelling that id does nothing.
        if (stopping_)
            return id;
        const Key key{clock().uptime() + delay, id};
        tasks_.emplace(key, std::move(task));
        keys_.emplace(id, key);
    }
    wake_.notify_all();
    return id;
}

void ThreadScheduler::cancel(TimerId id)
{
    std::lock_guard lock(mutex_);
    if (auto key = keys_.find(id); key != keys_.end()) {
        tasks_.erase(key->second);
        keys_.erase(key);
    }
}

void ThreadScheduler::run()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (tasks_.empty()) {
            // The loop goes back to the top rather than running a task straight away, since a wake
            // may mean a new earlier task, a cancel, or stopping.
            wake_.wait(lock);
            continue;
        }
        const auto first = tasks_.begin();
        const double wait = first->first.due - clock().uptime();
        if (wait > 0) {
            // At most a minute at a time, so that a far timer never overflows the wait.
            wake_.wait_for(lock, std::chrono::duration<double>(std::min(wait, 60.0)));
            continue;
        }
        Task task = std::move(first->second);
        keys_.erase(first->first.id);
        tasks_.erase(first);
        lock.unlock();
        try {
            task();
        } catch (const std::exception& e) {
            CoreLog::error(name_ + ": a task failed: " + e.what());
        } catch (...) {
            CoreLog::error(name_ + ": a task failed");
        }
        lock.lock();
    }
}

} // namespace orvane
