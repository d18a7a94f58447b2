#pragma once

// The application's scheduler: tasks run on the thread of Qt's event loop
// that owns the scheduler (the main thread), posted and timed through that
// loop. Callable from any thread; a task that throws is logged and the
// exception goes no further.

#include "core/common/Scheduler.h"

#include <QObject>
#include <map>
#include <mutex>

class QTimer;

namespace orvane::kit {

class QtScheduler final : public Scheduler {
public:
    // Lives in the calling thread's event loop; `clock` is what the delays
    // are measured on (the system clock when none is given).
    explicit QtScheduler(const Clock* clock = nullptr);
    ~QtScheduler() override;

    void post(Task task) override;
    TimerId after(double seconds, Task task) override;
    void cancel(TimerId id) override;
    const Clock& clock() const override { return *clock_; }

    // Tasks scheduled with `after` that have neither run nor been cancelled.
    std::size_t pendingCount() const;

private:
    struct Entry {
        Task task;
        QTimer* timer = nullptr;
    };
    void start(TimerId id, int milliseconds);
    void fire(TimerId id);

    const Clock* clock_;
    QObject context_;
    mutable std::mutex mutex_;
    std::map<TimerId, Entry> entries_;
    TimerId nextId_ = 1;
};

} // namespace orvane::kit
