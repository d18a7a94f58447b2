#include <gtest/gtest.h>

#include <thread>

#include "core/history/Processors.h"

using namespace orvane;

// Threads beside the asking one get the processors that no runnable thread
// holds, at most as many as wanted; none when every one is taken.
TEST(Processors, IdleProcessorsAreThoseNoRunnableThreadHolds)
{
    struct Case {
        ProcessorState state;
        std::size_t wanted;
        std::size_t idle;
    };
    for (const Case& c : {Case{{.usable = 8, .runnable = 1}, 3, 3}, Case{{.usable = 8, .runnable = 6}, 3, 2},
             Case{{.usable = 8, .runnable = 7}, 3, 1}, Case{{.usable = 8, .runnable = 8}, 3, 0},
             Case{{.usable = 8, .runnable = 30}, 3, 0}, Case{{.usable = 1, .runnable = 1}, 3, 0},
             Case{{.usable = 2, .runnable = 1}, 3, 1}, Case{{.usable = 8, .runnable = 1}, 0, 0},
             Case{{.usable = 0, .runnable = 0}, 3, 0}})
        EXPECT_EQ(c.state.idleFor(c.wanted), c.idle) << c.state.usable << ' ' << c.state.runnable << ' ' << c.wanted;
}

// This machine's state counts the asking thread among the runnable ones and
// no more usable processors than the machine has.
TEST(Processors, TheMachineCountsTheAskingThread)
{
    const ProcessorState now = Processors::machine().now();
    EXPECT_GE(now.usable, 1u);
    EXPECT_LE(now.usable, std::max(std::thread::hardware_concurrency(), 1u));
    EXPECT_GE(now.runnable, 1u);
}
