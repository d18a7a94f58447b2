#pragma once

// Runs tasks later on one thread: the application's is Qt's event loop (the UI
// thread), the tests' is a manual one that moves in virtual time.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "core/common/Clock.h"

namespace orvane {

using Task = std::function<void()>;

class Scheduler {
public:
    using TimerId = std::uint64_t;

    virtual ~Scheduler() = default;
    // Runs the task soon, after the tasks already posted. Callable from any thread.
    virtual void post(Task task) = 0;
    // Runs the task once `seconds` have passed (0 or less, or NaN: as soon as
    // possible). Callable from any thread.
    virtual TimerId after(double seconds, Task task) = 0;
    // Forgets a task not yet run; an unknown or finished id is ignored.
    virtual void cancel(TimerId id) = 0;
    // The clock the delays are measured on.
    virtual const Clock& clock() const = 0;
};

// Virtual time for tests: nothing runs until `runPending` or `advance`.
// Tasks due at the same time run in the order they were scheduled; a task that
// schedules another task due now sees it run in the same call.
class ManualScheduler final : public Scheduler {
public:
    ManualScheduler();
    explicit ManualScheduler(std::shared_ptr<ManualClock> clock);

    void post(Task task) override;
    TimerId after(double seconds, Task task) override;
    void cancel(TimerId id) override;
    const Clock& clock() const override { return *clock_; }
    ManualClock& manualClock() { return *clock_; }

    // Runs every task due by the current time; returns how many ran.
    int runPending();
    // Moves the clock forward, running each task at its due time, in order.
    int advance(double seconds);
    // Tasks waiting, due or not.
    std::size_t pendingCount() const;
    // Seconds from now until the earliest waiting task (nothing waiting: -1).
    double nextDueIn() const;

private:
    struct Key {
        double due;
        TimerId id;
        friend bool operator<(const Key& a, const Key& b) { return a.due != b.due ? a.due < b.due : a.id < b.id; }
    };
    bool popDue(double limit, Task& task, double& due);

    std::shared_ptr<ManualClock> clock_;
    mutable std::mutex mutex_;
    std::map<Key, Task> tasks_;
    std::map<TimerId, Key> keys_;
    TimerId nextId_ = 1;
};

} // namespace orvane
