#pragma once

// A Scheduler with a worker thread of its own: tasks run there one at a time,
// in the order they fall due, timed on the system clock's uptime. For work
// that must keep time while the main thread is busy (the hang watch); the UI's
// scheduler is QtScheduler, the tests' ManualScheduler. A task that throws is
// logged and the thread goes on.

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "core/common/Scheduler.h"

namespace orvane {

class ThreadScheduler final : public Scheduler {
public:
    explicit ThreadScheduler(std::string name);
    // Forgets the tasks not yet run and ends the thread; a task running now
    // finishes first.
    ~ThreadScheduler() override;
    ThreadScheduler(const ThreadScheduler&) = delete;
    ThreadScheduler& operator=(const ThreadScheduler&) = delete;

    void post(Task task) override;
    TimerId after(double seconds, Task task) override;
    void cancel(TimerId id) override;
    const Clock& clock() const override;

    const std::string& name() const { return name_; }

private:
    struct Key {
        double due;
        TimerId id;
        friend bool operator<(const Key& a, const Key& b) { return a.due != b.due ? a.due < b.due : a.id < b.id; }
    };
    void run();

    std::string name_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<Key, Task> tasks_;
    std::map<TimerId, Key> keys_;
    TimerId nextId_ = 1;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace orvane
