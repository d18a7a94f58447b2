/*
 * Times tasks with single-shot QTimers owned by context_. after stores the task under a new id,
 * then start makes its timer in context_'s thread; fire takes the entry out and runs it, and
 * cancel removes it and stops the timer. entries_, guarded by mutex_, is the one record of what is
 * pending, so whichever of fire and cancel removes an entry first decides its fate.
 */
#include "kit/common/QtScheduler.h"

#include "core/common/MainThreadDispatcher.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <limits>

namespace orvane::kit {

QtScheduler::QtScheduler(const Clock* clock)
    : clock_(clock ? clock : &SystemClock::shared())
{
}

QtScheduler::~QtScheduler()
{
    std::lock_guard lock(mutex_);
    entries_.clear();
}

void QtScheduler::post(Task task)
{
    QMetaObject::invokeMethod(
        &context_, [task = std::move(task)] { MainThreadDispatcher::runGuarded(task); }, Qt::QueuedConnection);
}

Scheduler::TimerId QtScheduler::after(double seconds, Task task)
{
    int milliseconds = 0;
    // Delays are rounded up to whole milliseconds and capped at the int maximum; zero or negative
    // delays start a 0 ms timer. Example: 0.0014 s becomes 2 ms.
    if (seconds > 0) {
        const double ms = std::ceil(seconds * 1000.0);
        milliseconds = ms >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(ms);
    }
    TimerId id = 0;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        entries_.emplace(id, Entry{std::move(task), nullptr});
    }
    // A QTimer must be created and started in its owner's thread, so calls from other threads
    // queue the start.
    if (QThread::currentThread() == context_.thread())
        start(id, milliseconds);
    else
        QMetaObject::invokeMethod(
            &context_, [this, id, milliseconds] { start(id, milliseconds); }, Qt::QueuedConnection);
    return id;
}

void QtScheduler::start(TimerId id, int milliseconds)
{
    auto* timer = new QTimer(&context_);
    timer->setSingleShot(true);
    // Delays under 2000 ms use a precise timer, longer ones a coarse timer.
    timer->setTimerType(milliseconds < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer);
    QObject::connect(timer, &QTimer::timeout, &context_, [this, id] { fire(id); });
    {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(id);
        if (it == entries_.end()) {
            // Cancelled before its timer existed.
            timer->deleteLater();
            return;
        }
        it->second.timer = timer;
    }
    timer->start(milliseconds);
}

void QtScheduler::fire(TimerId id)
{
    Entry entry;
    {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(id);
        if (it == entries_.end())
            return;
        // The entry is moved out and erased under the lock, but the task runs after the lock is
        // released, so it may schedule or cancel without deadlocking.
        entry = std::move(it->second);
        entries_.erase(it);
    }
    if (entry.timer)
        entry.timer->deleteLater();
    MainThreadDispatcher::runGuarded(entry.task);
}

void QtScheduler::cancel(TimerId id)
{
    QTimer* timer = nullptr;
    {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(id);
        if (it == entries_.end())
            return;
        timer = it->second.timer;
        entries_.erase(it);
    }
    if (!timer)
        return;
    // Off the owner's thread, the stop is queued to the timer itself; the entry is already gone,
    // so a timeout firing meanwhile finds nothing in fire.
    if (QThread::currentThread() == context_.thread()) {
        timer->stop();
        timer->deleteLater();
    } else {
        QMetaObject::invokeMethod(
            timer,
            [timer] {
                timer->stop();
                timer->deleteLater();
            },
            Qt::QueuedConnection);
    }
}

std::size_t QtScheduler::pendingCount() const
{
    std::lock_guard lock(mutex_);
    return entries_.size();
}

} // namespace orvane::kit
