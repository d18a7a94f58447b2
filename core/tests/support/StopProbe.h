#pragma once

// Test work that blocks until its stop token is requested, and tells the test
// when it started and when it saw the stop. Copies share one state, so a copy
// can be handed to the code under test while the test keeps another.

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stop_token>

namespace orvane::testing {

class StopProbe {
public:
    // Blocks the calling thread until `stop` is requested.
    void block(std::stop_token stop) const
    {
        state_->started.set_value();
        std::mutex m;
        std::condition_variable_any cv;
        std::unique_lock lock(m);
        cv.wait(lock, stop, [] { return false; });
        state_->stopped.set_value();
    }

    std::shared_future<void> started() const { return state_->startedFuture; }
    std::shared_future<void> stopped() const { return state_->stoppedFuture; }

private:
    struct State {
        std::promise<void> started;
        std::promise<void> stopped;
        std::shared_future<void> startedFuture = started.get_future().share();
        std::shared_future<void> stoppedFuture = stopped.get_future().share();
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace orvane::testing
