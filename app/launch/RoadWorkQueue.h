#pragma once

// Where the processing road's blocking work runs: one worker thread, the
// tasks one after the other in the order they were posted. That work may
// wait for an answer of the main thread (the model manager lives there), so
// quitting must not block the main thread while it runs: `settle` keeps the
// main thread's event loop going until the work has ended. Created and
// settled on the main thread of a running QCoreApplication.

#include <functional>

#include "core/common/SerialQueue.h"

namespace orvane {

class RoadWorkQueue {
public:
    RoadWorkQueue() = default;
    RoadWorkQueue(const RoadWorkQueue&) = delete;
    RoadWorkQueue& operator=(const RoadWorkQueue&) = delete;

    void post(std::function<void()> task);
    // Runs the event loop until the tasks posted so far have ended, at most
    // `seconds`. Whether they ended. Also works while the application is
    // quitting (from its aboutToQuit signal).
    bool settle(double seconds);

private:
    SerialQueue queue_{"orvane.processing"};
};

} // namespace orvane
