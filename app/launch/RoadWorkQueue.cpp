#include "app/launch/RoadWorkQueue.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <memory>

namespace orvane {

void RoadWorkQueue::post(std::function<void()> task)
{
    queue_.post(std::move(task));
}

bool RoadWorkQueue::settle(double seconds)
{
    // The queue is serial: once this marker has run, so has everything before it.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    queue_.post([ended] { *ended = true; });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, ended] {
        if (*ended)
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return *ended;
}

} // namespace orvane
