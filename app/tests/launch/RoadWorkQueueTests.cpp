// The road's work queue at quit: work that waits for an answer of the main
// thread still gets it while the application quits, and the wait is bounded.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <future>
#include <thread>

#include "app/launch/RoadWorkQueue.h"
#include "app/tests/launch/CoreApplicationTest.h"
#include "kit/common/QtMainThreadDispatcher.h"

namespace orvane {
namespace {

using RoadWorkQueueTest = CoreApplicationTest;

TEST_F(RoadWorkQueueTest, WorkWaitingForTheMainThreadIsAnsweredWhileTheApplicationQuits)
{
    kit::QtMainThreadDispatcher mainThread;
    RoadWorkQueue work;
    std::promise<void> quitting;
    std::atomic<bool> answered = false;
    // Like the recognition step: it asks the model manager on the main thread
    // and waits, and the question comes only once the quit has begun.
    work.post([&, begun = quitting.get_future().share()] {
        begun.wait();
        std::promise<int> answer;
        std::future<int> reply = answer.get_future();
        mainThread.post([&answer] { answer.set_value(42); });
        answered = reply.get() == 42;
    });

    QObject context;
    bool settled = false;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &context, [&] {
        quitting.set_value();
        // Settled means the work ended, answered, before the limit.
        settled = work.settle(60);
    });
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    EXPECT_TRUE(settled);
    EXPECT_TRUE(answered);
}

TEST_F(RoadWorkQueueTest, SettlingGivesUpAfterItsLimitAndTriesAgainLater)
{
    RoadWorkQueue work;
    std::promise<void> release;
    work.post([stuck = release.get_future().share()] { stuck.wait(); });

    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(work.settle(0.2));
    EXPECT_GE(timer.elapsed(), 190);
    // The work never ends on its own: only the limit ends the wait (this
    // bound is far above the worst case).
    EXPECT_LT(timer.elapsed(), 30'000);

    release.set_value();
    EXPECT_TRUE(work.settle(5));
}

TEST_F(RoadWorkQueueTest, IdleQueueSettlesAtOnce)
{
    RoadWorkQueue work;
    QElapsedTimer timer;
    timer.start();
    // At once, not after waiting out the limit.
    EXPECT_TRUE(work.settle(120));
    EXPECT_LT(timer.elapsed(), 60'000);
}

} // namespace
} // namespace orvane
