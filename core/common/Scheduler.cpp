/*
 * Keeps tasks in two maps under one mutex: tasks_ ordered by (due, id), so equal due times run in
 * scheduling order, and keys_ from id back to key for cancel. runPending and advance loop over
 * popDue, which takes out the earliest task up to a limit so each task runs outside the lock.
 */
#include "core/common/Scheduler.h"

#include <cmath>

namespace orvane {

ManualScheduler::ManualScheduler()
    : ManualScheduler(std::make_shared<ManualClock>())
{
}

ManualScheduler::ManualScheduler(std::shared_ptr<ManualClock> clock)
    : clock_(std::move(clock))
{
}

void ManualScheduler::post(Task task)
{
    after(0, std::move(task));
}

Scheduler::TimerId ManualScheduler::after(double seconds, Task task)
{
    // NaN, zero and negatives become 0; +infinity becomes 1e18, so the due time stays finite and
    // orders correctly.
    if (!(seconds > 0) || std::isinf(seconds))
        seconds = std::isinf(seconds) && seconds > 0 ? 1e18 : 0;
    std::lock_guard lock(mutex_);
    const TimerId id = nextId_++;
    const Key key{clock_->uptime() + seconds, id};
    tasks_.emplace(key, std::move(task));
    keys_.emplace(id, key);
    return id;
}

void ManualScheduler::cancel(TimerId id)
{
    std::lock_guard lock(mutex_);
    auto it = keys_.find(id);
    if (it == keys_.end())
        return;
    tasks_.erase(it->second);
    keys_.erase(it);
}

bool ManualScheduler::popDue(double limit, Task& task, double& due)
{
    std::lock_guard lock(mutex_);
    if (tasks_.empty() || tasks_.begin()->first.due > limit)
        return false;
    auto first = tasks_.begin();
    due = first->first.due;
    task = std::move(first->second);
    // Dropping the id here makes a later cancel of a task that has already run a no-op.
    keys_.erase(first->first.id);
    tasks_.erase(first);
    return true;
}

int ManualScheduler::runPending()
{
    int ran = 0;
    Task task;
    double due = 0;
    while (popDue(clock_->uptime(), task, due)) {
        task();
        ++ran;
    }
    return ran;
}

int ManualScheduler::advance(double seconds)
{
    const double end = clock_->uptime() + (seconds > 0 ? seconds : 0);
    int ran = runPending();
    Task task;
    double due = 0;
    while (popDue(end, task, due)) {
        // Example: at uptime 10, advance(5) with tasks due at 12 and 14 moves the clock to 12 and
        // runs, to 14 and runs, then to 15.
        clock_->advance(due - clock_->uptime());
        task();
        ++ran;
        ran += runPending();
    }
    clock_->advance(end - clock_->uptime());
    return ran + runPending();
}

std::size_t ManualScheduler::pendingCount() const
{
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

double ManualScheduler::nextDueIn() const
{
    std::lock_guard lock(mutex_);
    if (tasks_.empty())
        return -1;
    const double in = tasks_.begin()->first.due - clock_->uptime();
    return in > 0 ? in : 0;
}

} // namespace orvane
