/*
 * SystemClock reads the real wall clock and the steady clock. ManualClock keeps both readings in
 * atomics and moves them only when told to.
 */
#include "core/common/Clock.h"

#include <chrono>

namespace orvane {

Date SystemClock::now() const
{
    return Dates::now();
}

double SystemClock::uptime() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

SystemClock& SystemClock::shared()
{
    static SystemClock clock;
    return clock;
}

ManualClock::ManualClock(Date start, double uptimeStart)
    : now_(start)
    , uptime_(uptimeStart)
{
}

void ManualClock::advance(double seconds)
{
    // Rejects zero and negatives; NaN also fails `seconds > 0` and is ignored.
    if (!(seconds > 0))
        return;
    now_.store(now_.load() + seconds);
    uptime_.store(uptime_.load() + seconds);
}

} // namespace orvane
