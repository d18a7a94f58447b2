/*
 * Detects a stuck main thread. A timer on the watcher's scheduler calls `tick`, which posts a
 * probe to the main thread; `answered` clears the probe when the main thread runs it. A probe
 * still unanswered after `timeout` triggers `onHang` once per probe. Every callback holds only a
 * weak pointer to `State`, and checks a run number that `start` and `stop` both increment, so
 * timers and probes from an earlier run do nothing.
 */
#include "core/diagnostics/HangWatch.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

namespace orvane {

struct HangWatch::State : std::enable_shared_from_this<State> {
    State(Scheduler& w, MainThreadDispatcher& m, double t, OnHang h, double i)
        : watcher(w)
        , main(m)
        , timeout(t)
        , interval(i)
        , onHang(std::move(h))
    {
    }

    Scheduler& watcher;
    MainThreadDispatcher& main;
    const double timeout;
    const double interval;
    const OnHang onHang;

    std::mutex mutex;
    bool running = false;
    // Every start begins a new run; ticks and probes of an older one do nothing.
    std::uint64_t run = 0;
    Scheduler::TimerId timer = 0;
    // When the probe now out was sent (watcher's uptime), if one is out.
    std::optional<double> probeSentAt;
    bool hangReported = false;

    void schedule(std::uint64_t forRun)
    {
        // The timer keeps a weak pointer, so a pending timer does not keep `State` alive once the
        // `HangWatch` is gone.
        timer = watcher.after(interval, [weak = weak_from_this(), forRun] {
            if (auto self = weak.lock())
                self->tick(forRun);
        });
    }

    void tick(std::uint64_t forRun)
    {
        std::optional<double> hangSeconds;
        {
            std::lock_guard lock(mutex);
            if (!running || run != forRun)
                return;
            // With an interval of 0.5 and a timeout of 2, the first tick at about 0.5 s sends the
            // probe; if it stays unanswered, the tick near 2.5 s reports a hang of about 2.0 s.
            const double now = watcher.clock().uptime();
            if (!probeSentAt) {
                probeSentAt = now;
                main.post([weak = weak_from_this(), forRun] {
                    if (auto self = weak.lock())
                        self->answered(forRun);
                });
            } else if (!hangReported && now - *probeSentAt >= timeout) {
                hangReported = true;
                hangSeconds = now - *probeSentAt;
            }
            // The next tick is scheduled even after a hang is reported, so ticks keep coming until
            // the main thread answers.
            schedule(forRun);
        }
        // Called after the mutex is released, so `onHang` can call `stop` or `start`, which take
        // the same non-recursive mutex.
        if (hangSeconds && onHang)
            onHang(*hangSeconds);
    }

    void answered(std::uint64_t forRun)
    {
        std::lock_guard lock(mutex);
        // Only the run number is checked: `stop` increments it, so a probe answered after `stop`
        // finds a different run and changes nothing.
        if (run != forRun)
            return;
        probeSentAt.reset();
        hangReported = false;
    }
};

HangWatch::HangWatch(Scheduler& watcher, MainThreadDispatcher& main, double timeout, OnHang onHang, double interval)
    : state_(std::make_shared<State>(watcher, main, timeout, std::move(onHang), interval))
{
}

HangWatch::~HangWatch()
{
    stop();
}

double HangWatch::timeout() const
{
    return state_->timeout;
}

void HangWatch::start()
{
    std::lock_guard lock(state_->mutex);
    if (state_->running)
        return;
    state_->running = true;
    ++state_->run;
    state_->probeSentAt.reset();
    state_->hangReported = false;
    state_->schedule(state_->run);
}

void HangWatch::stop()
{
    Scheduler::TimerId timer = 0;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->running)
            return;
        state_->running = false;
        ++state_->run;
        // The timer is cancelled after the mutex is released; a tick that fires meanwhile sees
        // `running` false and returns.
        timer = std::exchange(state_->timer, 0);
    }
    state_->watcher.cancel(timer);
}

} // namespace orvane
