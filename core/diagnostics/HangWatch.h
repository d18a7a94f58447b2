#pragma once

// Watches that the main thread keeps answering. Every `interval` seconds, on
// a scheduler of its own (not the main thread's), it sends the main thread a
// probe unless one is still out. A probe left unanswered for `timeout`
// seconds is a hang: `onHang` is called once, on the watcher's scheduler,
// with how long the main thread has been silent. The main thread's next
// answer ends the hang; the one after that can be reported again.

#include <functional>
#include <memory>

#include "core/common/MainThreadDispatcher.h"
#include "core/common/Scheduler.h"

namespace orvane {

class HangWatch {
public:
    using OnHang = std::function<void(double seconds)>;

    static constexpr double defaultInterval = 0.5;

    // `watcher` and `main` must outlive the watch.
    HangWatch(Scheduler& watcher, MainThreadDispatcher& main, double timeout, OnHang onHang,
        double interval = defaultInterval);
    // Stops.
    ~HangWatch();
    HangWatch(const HangWatch&) = delete;
    HangWatch& operator=(const HangWatch&) = delete;

    double timeout() const;
    void start();
    // No more probes or reports; a probe still queued on the main thread does nothing.
    void stop();

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace orvane
