#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <limits>
#include <thread>

#include "engine/Transcript.h"
#include "engine/WithTimeout.h"

using namespace orvane;
using namespace std::chrono_literals;

namespace {

// Blocks until its stop token is requested; reports when it started and when it saw the stop.
struct BlockUntilStopped {
    std::shared_ptr<std::promise<void>> started = std::make_shared<std::promise<void>>();
    std::shared_ptr<std::promise<void>> stopped = std::make_shared<std::promise<void>>();
    int operator()(std::stop_token stop) const
    {
        started->set_value();
        std::mutex m;
        std::condition_variable_any cv;
        std::unique_lock lock(m);
        cv.wait(lock, stop, [] { return false; });
        stopped->set_value();
        return 0;
    }
};

} // namespace

TEST(WithTimeout, GivesTheWorksValue)
{
    EXPECT_EQ(withTimeout(5, [](std::stop_token) { return 42; }), 42);
    EXPECT_NO_THROW(withTimeout(5, [](std::stop_token) {}));
}

TEST(WithTimeout, PassesTheWorksErrorUnchanged)
{
    try {
        withTimeout(5, [](std::stop_token) -> int { throw OrvaneError::server("Groq", 500, "boom"); });
        FAIL();
    } catch (const OrvaneError& e) {
        EXPECT_EQ(e, OrvaneError::server("Groq", 500, "boom"));
    }
}

TEST(WithTimeout, TimesOutAndStopsTheWork)
{
    BlockUntilStopped work;
    auto stopped = work.stopped->get_future();
    const auto start = std::chrono::steady_clock::now();
    try {
        withTimeout(0.05, work);
        FAIL();
    } catch (const OrvaneError& e) {
        EXPECT_EQ(e, OrvaneError::timeout());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(stopped.wait_for(60s), std::future_status::ready);
}

TEST(WithTimeout, CallerCancellationWinsAndStopsTheWork)
{
    BlockUntilStopped work;
    auto stopped = work.stopped->get_future();
    auto started = work.started->get_future();
    std::stop_source caller;
    std::thread canceller([&] {
        started.wait(); // cancel only once the work runs, however loaded the machine is
        caller.request_stop();
    });
    try {
        withTimeout(60, work, caller.get_token());
        FAIL();
    } catch (const OrvaneError& e) {
        EXPECT_EQ(e, OrvaneError::cancelled());
    }
    canceller.join();
    EXPECT_EQ(stopped.wait_for(60s), std::future_status::ready);
}

TEST(WithTimeout, AlreadyCancelledCallerNeverStartsTheWork)
{
    std::stop_source caller;
    caller.request_stop();
    auto ran = std::make_shared<std::atomic<bool>>(false);
    EXPECT_THROW(withTimeout(60, [ran](std::stop_token) { *ran = true; return 1; }, caller.get_token()), OrvaneError);
    std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(*ran);
}

TEST(WithTimeout, OddLimitsAreClampedNotUndefined)
{
    for (double limit : {-1.0, std::numeric_limits<double>::quiet_NaN(), 0.0}) {
        BlockUntilStopped work;
        EXPECT_THROW(withTimeout(limit, work), OrvaneError) << limit;
    }
    EXPECT_EQ(withTimeout(std::numeric_limits<double>::infinity(), [](std::stop_token) { return 7; }), 7);
    EXPECT_EQ(withTimeout(1e300, [](std::stop_token) { return 8; }), 8);
}

TEST(TranscriptionOptions, EqualityIsOrderSensitive)
{
    TranscriptionOptions a{LanguageSet::russian(), {"Kubernetes", "Orvane"}, true};
    TranscriptionOptions b = a;
    EXPECT_EQ(a, b);
    b.terms = {"Orvane", "Kubernetes"};
    EXPECT_NE(a, b);
    b = a;
    b.useVAD = false;
    EXPECT_NE(a, b);
}
