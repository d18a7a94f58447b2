/*
 * Tests the timing tools. ManualClock and ManualScheduler move only when the test advances them,
 * so due times can be checked exactly. SerialQueue runs posted work in order on one worker thread,
 * and ThreadScheduler runs delayed tasks on its own thread against the real clock. Each test
 * checks ordering, cancellation and what happens to a task that throws.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/common/Clock.h"
#include "core/common/Scheduler.h"
#include "core/common/SerialQueue.h"
#include "core/common/ThreadScheduler.h"

using namespace orvane;

TEST(ManualClock, MovesOnlyForwardAndOnlyWhenTold)
{
    // Starts with a wall time of 100 and an uptime of 5; advance(2.5) moves both, giving 102.5 and
    // 7.5.
    ManualClock clock(100.0, 5.0);
    EXPECT_EQ(clock.now(), 100.0);
    clock.advance(2.5);
    EXPECT_EQ(clock.now(), 102.5);
    EXPECT_EQ(clock.uptime(), 7.5);
    // A negative or NaN step is ignored, so the monotonic reading cannot go back.
    clock.advance(-10);
    clock.advance(std::nan(""));
    EXPECT_EQ(clock.uptime(), 7.5);
    clock.setNow(50);
    EXPECT_EQ(clock.now(), 50);
    EXPECT_EQ(clock.uptime(), 7.5) << "changing the wall time leaves the monotonic reading alone";
}

TEST(ManualScheduler, RunsTasksAtTheirDueTimeInOrder)
{
    ManualScheduler scheduler;
    std::vector<std::string> ran;
    scheduler.after(2.0, [&] { ran.push_back("b@2"); });
    scheduler.after(1.0, [&] { ran.push_back("a@1"); });
    scheduler.after(2.0, [&] { ran.push_back("c@2"); });
    scheduler.post([&] { ran.push_back("now"); });

    // runPending runs only work already due, here the posted task; timed tasks wait for advance.
    EXPECT_EQ(scheduler.runPending(), 1);
    EXPECT_EQ(ran, std::vector<std::string>{"now"});
    EXPECT_DOUBLE_EQ(scheduler.nextDueIn(), 1.0);

    // At 1.999 only a@1 is due. The extra 0.001 reaches 2.0, where b and c run in the order they
    // were scheduled.
    EXPECT_EQ(scheduler.advance(1.999), 1);
    EXPECT_EQ(scheduler.advance(0.001), 2);
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "a@1", "b@2", "c@2"}));
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_EQ(scheduler.nextDueIn(), -1);
}

TEST(ManualScheduler, ATaskSeesTheClockAtItsDueTimeAndCanScheduleMore)
{
    ManualScheduler scheduler;
    const double start = scheduler.clock().uptime();
    std::vector<double> seen;
    scheduler.after(1.0, [&] {
        seen.push_back(scheduler.clock().uptime() - start);
        scheduler.after(0.5, [&] { seen.push_back(scheduler.clock().uptime() - start); });
        scheduler.post([&] { seen.push_back(-1); });
    });
    scheduler.advance(10);
    // During advance(10) the first task runs at 1.0, and its posted task runs next at that same
    // time. The 0.5 delay added from inside still falls within the window, so that task runs at
    // 1.5.
    EXPECT_EQ(seen, (std::vector<double>{1.0, -1, 1.5}));
    EXPECT_DOUBLE_EQ(scheduler.clock().uptime() - start, 10.0);
}

TEST(ManualScheduler, CancelledAndOddDelays)
{
    ManualScheduler scheduler;
    int ran = 0;
    const auto id = scheduler.after(1.0, [&] { ++ran; });
    scheduler.cancel(id);
    // Cancelling twice, or cancelling an unknown id, does nothing.
    scheduler.cancel(id);
    scheduler.cancel(12345);
    scheduler.after(-3, [&] { ran += 10; });
    scheduler.after(std::nan(""), [&] { ran += 100; });
    scheduler.advance(5);
    EXPECT_EQ(ran, 110) << "negative and NaN delays run at once; a cancelled task never runs";
}

TEST(SerialQueue, RunsTasksInOrderOnOneThreadAndDrainsAtTheEnd)
{
    std::vector<int> order;
    std::thread::id worker;
    bool sameThread = true;
    {
        SerialQueue queue("test.queue");
        for (int i = 0; i < 100; ++i)
            queue.post([&, i] {
                if (i == 0)
                    worker = std::this_thread::get_id();
                else if (worker != std::this_thread::get_id())
                    sameThread = false;
                order.push_back(i);
            });
    }
    // Leaving the block destroyed the queue, which drained all hundred tasks first, so the vector
    // is complete here.
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_TRUE(sameThread);
    EXPECT_NE(worker, std::this_thread::get_id());
}

TEST(SerialQueue, SyncWaitsRethrowsAndSurvivesAThrowingTask)
{
    SerialQueue queue("test.queue");
    // The throwing task runs before the sync below, and the worker keeps going after it.
    queue.post([] { throw std::runtime_error("boom"); });
    std::atomic<bool> onWorker{false};
    queue.sync([&] { onWorker = queue.isCurrent(); });
    EXPECT_TRUE(onWorker);
    EXPECT_FALSE(queue.isCurrent());
    EXPECT_THROW(queue.sync([] { throw std::runtime_error("sync"); }), std::runtime_error);
    int value = 0;
    queue.sync([&] { queue.sync([&] { value = 7; }); });
    EXPECT_EQ(value, 7) << "sync from the worker itself runs at once instead of waiting on itself";
}

TEST(ThreadScheduler, RunsTasksOnItsThreadInDueOrderAndSkipsCancelledOnes)
{
    std::mutex mutex;
    std::condition_variable done;
    std::vector<std::string> order;
    std::thread::id worker;
    {
        ThreadScheduler scheduler("test.timer");
        auto note = [&](std::string name) {
            std::lock_guard lock(mutex);
            order.push_back(std::move(name));
            worker = std::this_thread::get_id();
            done.notify_all();
        };
        // Short real delays: this is the one scheduler whose point is the real clock.
        scheduler.after(0.06, [&] { note("late"); });
        auto cancelled = scheduler.after(0.03, [&] { note("cancelled"); });
        scheduler.post([] { throw std::runtime_error("a failing task is logged, the thread goes on"); });
        scheduler.after(0.02, [&] { note("early"); });
        scheduler.post([&] { note("now"); });
        scheduler.cancel(cancelled);
        // The lock is declared after the scheduler, so it is released before the scheduler is
        // destroyed, and that destruction never runs while this thread holds the mutex.
        std::unique_lock lock(mutex);
        // Waits up to ten seconds for the three surviving tasks; the cancelled task and the
        // throwing task never call note.
        ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(10), [&] { return order.size() == 3; }));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"now", "early", "late"}));
    EXPECT_NE(worker, std::this_thread::get_id());
}

TEST(ThreadScheduler, ForgetsWaitingTasksWhenDestroyed)
{
    std::atomic<bool> ran{false};
    {
        ThreadScheduler scheduler("test.timer");
        // Destroying the scheduler drops this hour-long timer instead of waiting for it.
        scheduler.after(3600, [&] { ran = true; });
    }
    EXPECT_FALSE(ran);
}
