#pragma once

// Where long blocking work runs (downloads, model preparation, unloading,
// status refreshes): never on the UI thread. The application starts a thread
// per piece of work; tests hold the work and run it when they choose.

#include <deque>
#include <functional>
#include <mutex>

namespace orvane {

class BackgroundWork {
public:
    using Work = std::function<void()>;
    virtual ~BackgroundWork() = default;
    // Runs the work away from the caller's thread. Never throws; work that
    // throws is logged.
    virtual void start(Work work) = 0;
};

// One detached thread per piece of work.
class ThreadWork final : public BackgroundWork {
public:
    void start(Work work) override;
    static ThreadWork& shared();
};

// Work held until the test runs it, in the order started.
class ManualWork final : public BackgroundWork {
public:
    void start(Work work) override;
    // Runs the oldest waiting piece; false when none waits.
    bool runNext();
    // Runs every piece, including those started while running.
    int runAll();
    std::size_t waiting() const;

private:
    mutable std::mutex mutex_;
    std::deque<Work> work_;
};

} // namespace orvane
