/*
 * ManualMainThreadDispatcher runs a task at once when called on the main thread and queues it
 * otherwise, while post always queues. runPending drains the queue on the caller's thread.
 */
#include "core/common/MainThreadDispatcher.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace orvane {
namespace {

TEST(ManualMainThreadDispatcher, QueuesUntilRunAndRunsAtOnceOnTheMainThread)
{
    ManualMainThreadDispatcher main;
    std::vector<int> order;
    main.run([&] { order.push_back(1); }); // main thread: at once
    std::thread worker([&] {
        EXPECT_FALSE(main.isMainThread());
        main.run([&] { order.push_back(2); });
        main.post([&] { order.push_back(3); });
    });
    worker.join();
    EXPECT_EQ(order, (std::vector<int>{1}));
    EXPECT_EQ(main.pendingCount(), 2u);
    main.post([&] {
        order.push_back(4);
        main.post([&] { order.push_back(5); });
    });
    // Four runs are counted: the two worker tasks, task 4, and task 5, which task 4 posted during
    // the drain.
    EXPECT_EQ(main.runPending(), 4);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(ManualMainThreadDispatcher, AThrowingTaskIsContained)
{
    ManualMainThreadDispatcher main;
    bool later = false;
    main.post([] { throw std::runtime_error("boom"); });
    main.post([&] { later = true; });
    EXPECT_NO_THROW(main.runPending());
    EXPECT_TRUE(later);
    EXPECT_NO_THROW(main.run([] { throw 1; }));
}

} // namespace
} // namespace orvane
