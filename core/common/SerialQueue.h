#pragma once

// One worker thread that runs its tasks one after another, in the order they
// were posted. A task that throws is logged and the queue goes on: exceptions
// never leave the worker.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "core/common/Scheduler.h"

namespace orvane {

class SerialQueue {
public:
    explicit SerialQueue(std::string name);
    // Runs the tasks still queued, then ends the worker.
    ~SerialQueue();

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& name() const { return name_; }
    // Queues the task; ignored once the queue is stopping.
    void post(Task task);
    // Runs the task on the worker and waits for it (on the worker itself it
    // runs at once). Rethrows what the task threw.
    void sync(const Task& task);
    // True on the queue's own worker thread.
    bool isCurrent() const;

private:
    void run();

    std::string name_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace orvane
