#pragma once

// Hands work to the main thread (the UI thread): the application's runs it
// through Qt's event loop, the tests' keeps it in a queue until the test runs
// it. A task that throws is logged; its exception goes no further.

#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

#include "core/common/Scheduler.h"

namespace orvane {

class MainThreadDispatcher {
public:
    virtual ~MainThreadDispatcher() = default;
    virtual bool isMainThread() const = 0;
    // Queues the task for the main thread, after the tasks already queued.
    // Callable from any thread.
    virtual void post(Task task) = 0;
    // On the main thread: runs the task now. Elsewhere: posts it.
    void run(Task task);

    // Runs a task, logging what it throws instead of letting it escape.
    static void runGuarded(const Task& task) noexcept;
};

// The tests' dispatcher: the thread that makes it is the main thread, and
// nothing runs until `runPending()`.
class ManualMainThreadDispatcher final : public MainThreadDispatcher {
public:
    ManualMainThreadDispatcher();

    bool isMainThread() const override;
    void post(Task task) override;

    // Runs the queued tasks (also those they queue); returns how many ran.
    int runPending();
    std::size_t pendingCount() const;

private:
    std::thread::id main_;
    mutable std::mutex mutex_;
    std::deque<Task> tasks_;
};

} // namespace orvane
