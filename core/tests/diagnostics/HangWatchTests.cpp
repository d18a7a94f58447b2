#include "core/diagnostics/HangWatch.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/common/MainThreadDispatcher.h"
#include "core/common/Scheduler.h"

namespace orvane {
namespace {

// The watcher in virtual time; the main thread answers only when the test
// runs its queue.
class HangWatchTest : public ::testing::Test {
protected:
    HangWatchTest()
        : watch(watcher, main, 5.0, [this](double seconds) { hangs.push_back(seconds); })
    {
    }
    // The main thread is busy for `seconds`, then answers what it was sent.
    void busyFor(double seconds)
    {
        watcher.advance(seconds);
        main.runPending();
    }

    ManualScheduler watcher;
    ManualMainThreadDispatcher main;
    std::vector<double> hangs;
    HangWatch watch;
};

TEST_F(HangWatchTest, AnAnsweringMainThreadIsNeverReported)
{
    watch.start();
    for (int i = 0; i < 600; ++i)
        busyFor(0.25);
    EXPECT_TRUE(hangs.empty());
    EXPECT_EQ(watch.timeout(), 5.0);
}

TEST_F(HangWatchTest, SilenceOfTheTimeoutIsOneHangUntilTheMainThreadAnswers)
{
    watch.start();
    // The first probe goes out half a second after the start.
    watcher.advance(0.5);
    EXPECT_EQ(main.pendingCount(), 1u);
    watcher.advance(4.5);
    EXPECT_TRUE(hangs.empty()) << "4.5 s of silence is not a hang yet";
    watcher.advance(0.5);
    ASSERT_EQ(hangs.size(), 1u);
    EXPECT_DOUBLE_EQ(hangs[0], 5.0);
    watcher.advance(60);
    EXPECT_EQ(hangs.size(), 1u) << "one hang is reported once, however long it lasts";
    EXPECT_EQ(main.pendingCount(), 1u) << "no new probe while one is out";

    main.runPending(); // the main thread is back
    busyFor(3);
    EXPECT_EQ(hangs.size(), 1u);
    watcher.advance(0.5); // the next probe goes out…
    watcher.advance(5);   // …and stays unanswered
    EXPECT_EQ(hangs.size(), 2u) << "a new hang after an answer is reported again";
}

TEST_F(HangWatchTest, ABusySpellShorterThanTheTimeoutIsNoHang)
{
    watch.start();
    for (int i = 0; i < 10; ++i)
        busyFor(4.5);
    EXPECT_TRUE(hangs.empty());
}

TEST_F(HangWatchTest, AfterStopNothingIsProbedOrReportedAndAStartBeginsAfresh)
{
    watch.start();
    watcher.advance(3); // a probe is out
    watch.stop();
    watcher.advance(30);
    EXPECT_TRUE(hangs.empty());
    EXPECT_EQ(watcher.pendingCount(), 0u);
    main.runPending(); // the old probe's answer changes nothing

    watch.start();
    watcher.advance(0.5);
    main.runPending(); // answers the new probe
    watcher.advance(0.5);
    watcher.advance(5);
    EXPECT_EQ(hangs.size(), 1u);
}

TEST(HangWatch, AProbeAnsweredAfterTheWatchIsGoneIsHarmless)
{
    ManualScheduler watcher;
    ManualMainThreadDispatcher main;
    int hangs = 0;
    {
        HangWatch watch(watcher, main, 5.0, [&](double) { ++hangs; });
        watch.start();
        watcher.advance(1);
    }
    EXPECT_EQ(main.runPending(), 1);
    watcher.advance(30);
    EXPECT_EQ(hangs, 0);
}

} // namespace
} // namespace orvane
