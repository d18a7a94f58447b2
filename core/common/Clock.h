#pragma once

// Where the time comes from. Code that waits, times out or stamps records asks
// an injected clock, so that tests run in virtual time and never sleep.

#include <atomic>

#include "core/common/Dates.h"

namespace orvane {

class Clock {
public:
    virtual ~Clock() = default;
    // Wall time: seconds since 2001-01-01 00:00:00 UTC.
    virtual Date now() const = 0;
    // Monotonic seconds from an arbitrary start; never goes back.
    virtual double uptime() const = 0;
};

class SystemClock final : public Clock {
public:
    Date now() const override;
    double uptime() const override;
    // One shared instance for code that is not given a clock of its own.
    static SystemClock& shared();
};

// A clock that moves only when told to. Safe to read from any thread.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Date start = 700000000.0, double uptimeStart = 1000.0);
    Date now() const override { return now_.load(); }
    double uptime() const override { return uptime_.load(); }
    // Moves both readings forward by `seconds` (negative values are ignored).
    void advance(double seconds);
    // Sets the wall time alone, as when the user changes the system clock.
    void setNow(Date date) { now_.store(date); }

private:
    std::atomic<Date> now_;
    std::atomic<double> uptime_;
};

} // namespace orvane
