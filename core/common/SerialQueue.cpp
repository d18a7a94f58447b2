/*
 * Runs posted tasks on one worker thread: post and sync append to a mutex-guarded deque and wake
 * the worker through a condition variable, and run pops and calls them in order, logging what they
 * throw. Once stopping_ is set, new tasks are dropped and the worker exits after draining the
 * queue.
 */
#include "core/common/SerialQueue.h"

#include <exception>
#include <future>

#include "core/common/CoreLog.h"

namespace orvane {

SerialQueue::SerialQueue(std::string name)
    : name_(std::move(name))
    , worker_([this] { run(); })
{
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Destroyed from one of its own tasks, the worker cannot join itself, so it is detached
    // instead.
    if (worker_.get_id() == std::this_thread::get_id())
        worker_.detach();
    else
        worker_.join();
}

void SerialQueue::post(Task task)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void SerialQueue::sync(const Task& task)
{
    if (isCurrent()) {
        task();
        return;
    }
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> result = done->get_future();
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        // The task is captured by reference: sync blocks on result.get() until it has run, and the
        // promise carries its exception back to the caller.
        tasks_.push_back([&task, done] {
            try {
                task();
                done->set_value();
            } catch (...) {
                done->set_exception(std::current_exception());
            }
        });
    }
    wake_.notify_one();
    result.get();
}

bool SerialQueue::isCurrent() const
{
    return worker_.get_id() == std::this_thread::get_id();
}

void SerialQueue::run()
{
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty())
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        try {
            task();
        } catch (const std::exception& e) {
            CoreLog::error(name_ + ": a task failed: " + e.what());
        } catch (...) {
            CoreLog::error(name_ + ": a task failed");
        }
    }
}

} // namespace orvane
