/*
 * Tests QtScheduler and QtMainThreadDispatcher on a QCoreApplication made once for the suite.
 * Nothing posted runs until the test spins the event loop. Posted tasks then run on the loop
 * thread in posting order, even when posted from a worker thread. Timed tasks fire in order of
 * delay, cancellation also works from another thread, and a throwing task does not stop the tasks
 * after it.
 */
#include "kit/common/QtMainThreadDispatcher.h"
#include "kit/common/QtScheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace orvane::kit {
namespace {

class QtLoop : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The application is created only when none exists yet; the statics keep argc and argv
        // alive for it.
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "orvane_kit_common_tests";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }
    // Runs the event loop until `done` holds or a minute passes.
    template <typename Done>
    static bool spin(Done done)
    {
        QElapsedTimer timer;
        timer.start();
        // WaitForMoreEvents with a 10 ms cap blocks until an event arrives instead of
        // busy-spinning. The 60 s limit makes a broken scheduler fail instead of hanging.
        while (!done() && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        return done();
    }
    static void spinFor(int milliseconds)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
};

TEST_F(QtLoop, PostedTasksRunOnTheLoopThreadInOrderFromAnyThread)
{
    QtScheduler scheduler;
    std::vector<int> order;
    std::vector<bool> onMain;
    auto record = [&](int n) {
        order.push_back(n);
        onMain.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
    };
    scheduler.post([&] { record(1); });
    std::thread worker([&] { scheduler.post([&] { record(2); }); });
    worker.join();
    scheduler.post([&] { record(3); });
    // post never runs its task inline, even when called on the loop thread.
    EXPECT_TRUE(order.empty()); // nothing runs before the loop does
    ASSERT_TRUE(spin([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(onMain, (std::vector<bool>(3, true)));
}

TEST_F(QtLoop, TimedTasksRunByTheirDelayAndCancelledOnesNever)
{
    QtScheduler scheduler;
    std::vector<int> order;
    scheduler.after(0.06, [&] { order.push_back(60); });
    scheduler.after(0.02, [&] { order.push_back(20); });
    auto cancelled = scheduler.after(0.01, [&] { order.push_back(-1); });
    // A negative delay acts like zero, so this task runs first; the expected order is 0, 20, 60.
    scheduler.after(-5, [&] { order.push_back(0); });
    scheduler.cancel(cancelled);
    scheduler.cancel(9999); // unknown: ignored
    // Three tasks are pending: the cancelled one is gone, and the unknown id 9999 changed nothing.
    EXPECT_EQ(scheduler.pendingCount(), 3u);
    ASSERT_TRUE(spin([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{0, 20, 60}));
    // The extra 30 ms passes well beyond the cancelled task's 10 ms, proving it never fires.
    spinFor(30);
    EXPECT_EQ(order.size(), 3u);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(QtLoop, ATimerCancelledFromAnotherThreadDoesNotRun)
{
    QtScheduler scheduler;
    std::atomic<bool> ran{false};
    QtScheduler::TimerId id = 0;
    // id is written on the worker and read only after join, which orders the two accesses.
    std::thread worker([&] { id = scheduler.after(1.0, [&] { ran = true; }); });
    worker.join();
    spinFor(5); // its timer now exists on the loop thread
    if (ran)
        GTEST_SKIP() << "the machine was too busy: the timer fired before it could be cancelled";
    std::thread canceller([&] { scheduler.cancel(id); });
    canceller.join();
    // 1300 ms covers the 1 s delay with margin.
    spinFor(1300);
    EXPECT_FALSE(ran);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(QtLoop, ATaskThatThrowsDoesNotStopTheLoopOrTheTasksAfterIt)
{
    QtScheduler scheduler;
    bool after = false;
    scheduler.post([] { throw std::runtime_error("boom"); });
    // It throws an int, not a std::exception, so both kinds of exception must be contained.
    scheduler.after(0.005, [] { throw 42; });
    scheduler.after(0.01, [&] { after = true; });
    EXPECT_TRUE(spin([&] { return after; }));
}

TEST_F(QtLoop, DispatcherRunsAtOnceOnTheMainThreadAndQueuesFromOthers)
{
    QtMainThreadDispatcher dispatcher;
    EXPECT_TRUE(dispatcher.isMainThread());
    bool now = false;
    // On the main thread, run executes the task synchronously.
    dispatcher.run([&] { now = true; });
    EXPECT_TRUE(now);

    std::atomic<bool> workerSawMain{true};
    std::atomic<int> ran{0};
    bool ranOnMain = false;
    std::thread worker([&] {
        workerSawMain = dispatcher.isMainThread();
        dispatcher.run([&] {
            ranOnMain = dispatcher.isMainThread();
            ++ran;
        });
    });
    worker.join();
    EXPECT_FALSE(workerSawMain);
    // A task handed over from a worker is queued, so it has not run by the time of join and waits
    // for the loop.
    EXPECT_EQ(ran, 0);
    ASSERT_TRUE(spin([&] { return ran == 1; }));
    EXPECT_TRUE(ranOnMain);
}

} // namespace
} // namespace orvane::kit
