/*
 * Runs work on the main thread: run calls a task at once or hands it to post, and runGuarded logs
 * and swallows whatever a task throws. The manual dispatcher keeps posted tasks in a mutex-guarded
 * deque that runPending drains.
 */
#include "core/common/MainThreadDispatcher.h"

#include "core/common/CoreLog.h"

#include <exception>
#include <string>

namespace orvane {

void MainThreadDispatcher::run(Task task)
{
    // Running inline on the main thread puts this task ahead of any tasks already posted.
    if (isMainThread())
        runGuarded(task);
    else
        post(std::move(task));
}

void MainThreadDispatcher::runGuarded(const Task& task) noexcept
{
    try {
        if (task)
            task();
    } catch (const std::exception& e) {
        CoreLog::error(std::string("Задача главного потока завершилась ошибкой: ") + e.what());
    } catch (...) {
        CoreLog::error("Задача главного потока завершилась неизвестной ошибкой");
    }
}

ManualMainThreadDispatcher::ManualMainThreadDispatcher()
    : main_(std::this_thread::get_id())
{
}

bool ManualMainThreadDispatcher::isMainThread() const
{
    return std::this_thread::get_id() == main_;
}

void ManualMainThreadDispatcher::post(Task task)
{
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
}

int ManualMainThreadDispatcher::runPending()
{
    int ran = 0;
    for (;;) {
        // Each task is popped under the lock but run outside it, so a task can post more; those
        // run in this same call.
        Task task;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty())
                return ran;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        runGuarded(task);
        ++ran;
    }
}

std::size_t ManualMainThreadDispatcher::pendingCount() const
{
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

} // namespace orvane
