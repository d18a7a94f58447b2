/*
 * Runs each piece of work either on its own detached thread (ThreadWork) or from a mutex-guarded
 * queue that runNext and runAll drain in start order (ManualWork). Both pass the piece through
 * runGuarded, so an exception thrown by the work ends as a log line instead of escaping.
 */
#include "engines/manager/BackgroundWork.h"

#include <exception>
#include <thread>

#include "core/common/CoreLog.h"

namespace orvane {

namespace {

// Catches std::exception to log its what() text, and anything else with a fixed line.
void runGuarded(const BackgroundWork::Work& work)
{
    try {
        work();
    } catch (const std::exception& e) {
        CoreLog::error(std::string("Background work failed: ") + e.what());
    } catch (...) {
        CoreLog::error("Background work failed");
    }
}

} // namespace

void ThreadWork::start(Work work)
{
    try {
        std::thread([work = std::move(work)] { runGuarded(work); }).detach();
    } catch (const std::system_error& e) {
        CoreLog::error(std::string("Could not start background work: ") + e.what());
    }
}

ThreadWork& ThreadWork::shared()
{
    static ThreadWork work;
    return work;
}

void ManualWork::start(Work work)
{
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(work));
}

bool ManualWork::runNext()
{
    Work next;
    {
        std::lock_guard lock(mutex_);
        if (work_.empty())
            return false;
        next = std::move(work_.front());
        work_.pop_front();
    }
    // The piece runs outside the lock, so it may call start on this same ManualWork without
    // deadlock; runAll then picks that new piece up too.
    runGuarded(next);
    return true;
}

int ManualWork::runAll()
{
    int ran = 0;
    while (runNext())
        ++ran;
    return ran;
}

std::size_t ManualWork::waiting() const
{
    std::lock_guard lock(mutex_);
    return work_.size();
}

} // namespace orvane
