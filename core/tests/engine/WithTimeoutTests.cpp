/*
 * Checks withTimeout, which runs work that takes a std::stop_token, racing a limit in seconds and
 * an optional caller token. The work's value or exception comes back unchanged. If the limit
 * passes first, the call throws OrvaneError::timeout() and requests stop on the work's token. A
 * caller stop throws cancelled(). StopProbe blocks work until its token is stopped and signals
 * when it started and when it was stopped.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <limits>
#include <optional>
#include <thread>

#include "core/tests/support/StopProbe.h"
#include "core/engine/Transcript.h"
#include "core/engine/WithTimeout.h"

using namespace orvane;
using namespace std::chrono_literals;

using orvane::testing::StopProbe;

namespace {

// Work for withTimeout that blocks until the race stops it.
auto blocking(const StopProbe& probe)
{
    // The probe is captured by value, and the work blocks on the token withTimeout passes in;
    // returning 0 gives the work an int result.
    return [probe](std::stop_token stop) {
        probe.block(stop);
        return 0;
    };
}

} // namespace

TEST(WithTimeout, GivesTheWorksValue)
{
    EXPECT_EQ(withTimeout(5, [](std::stop_token) { return 42; }), 42);
    // A work returning void is accepted as well; the call then just returns.
    EXPECT_NO_THROW(withTimeout(5, [](std::stop_token) {}));
}

TEST(WithTimeout, PassesTheWorksErrorUnchanged)
{
    try {
        // The error from inside the work reaches the caller as an equal OrvaneError, not wrapped
        // into a time-out or another error.
        withTimeout(5, [](std::stop_token) -> int { throw OrvaneError::server("Groq", 500, "boom"); });
        FAIL();
    } catch (const OrvaneError& e) {
        EXPECT_EQ(e, OrvaneError::server("Groq", 500, "boom"));
    }
}

TEST(WithTimeout, TimesOutAndStopsTheWork)
{
    // The work never ends unless it is stopped: only the time-out ends the call.
    StopProbe probe;
    // Runs the call on its own task so the wait can be bounded at 60 seconds and reported. The
    // outcome is turned into an optional error for checking after get().
    auto call = std::async(std::launch::async, [&probe]() -> std::optional<OrvaneError> {
        try {
            withTimeout(0.05, blocking(probe));
        } catch (const OrvaneError& e) {
            return e;
        }
        return std::nullopt;
    });
    ASSERT_EQ(call.wait_for(60s), std::future_status::ready) << "the time-out never came";
    EXPECT_EQ(call.get(), OrvaneError::timeout());
    // stopped() becomes ready only once the work's token is stopped, so the time-out did request
    // stop rather than just leaving the work.
    EXPECT_EQ(probe.stopped().wait_for(60s), std::future_status::ready);
}

TEST(WithTimeout, CallerCancellationWinsAndStopsTheWork)
{
    StopProbe probe;
    std::stop_source caller;
    std::thread canceller([&] {
        probe.started().wait(); // cancel only once the work runs, however loaded the machine is
        caller.request_stop();
    });
    try {
        // A 60-second limit is far longer than the cancellation takes, so getting cancelled()
        // rather than timeout() shows the caller's token won.
        withTimeout(60, blocking(probe), caller.get_token());
        FAIL();
    } catch (const OrvaneError& e) {
        EXPECT_EQ(e, OrvaneError::cancelled());
    }
    canceller.join();
    EXPECT_EQ(probe.stopped().wait_for(60s), std::future_status::ready);
}

TEST(WithTimeout, AlreadyCancelledCallerNeverStartsTheWork)
{
    std::stop_source caller;
    caller.request_stop();
    auto ran = std::make_shared<std::atomic<bool>>(false);
    try {
        withTimeout(
            60,
            [ran](std::stop_token) {
                *ran = true;
                return 1;
            },
            caller.get_token());
        FAIL();
    } catch (const OrvaneError& e) {
        EXPECT_EQ(e, OrvaneError::cancelled());
    }
    // Gives work that had been started a moment to set the flag before it is read.
    std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(*ran);
}

TEST(WithTimeout, OddLimitsAreClampedNotUndefined)
{
    // A negative, NaN or zero limit all act as no time: the blocking work is cut off with a
    // time-out at once instead of running forever.
    for (double limit : {-1.0, std::numeric_limits<double>::quiet_NaN(), 0.0}) {
        EXPECT_THROW(withTimeout(limit, blocking(StopProbe())), OrvaneError) << limit;
        try {
            withTimeout(limit, blocking(StopProbe()));
        } catch (const OrvaneError& e) {
            EXPECT_EQ(e, OrvaneError::timeout()) << limit;
        }
    }
    // An infinite or huge limit must not turn into an overflowed deadline; the work's value still
    // comes back.
    EXPECT_EQ(withTimeout(std::numeric_limits<double>::infinity(), [](std::stop_token) { return 7; }), 7);
    EXPECT_EQ(withTimeout(1e300, [](std::stop_token) { return 8; }), 8);
}

TEST(WithTimeout, SuccessLeavesTheWorksTokenUnstopped)
{
    auto seen = std::make_shared<std::stop_token>();
    EXPECT_EQ(withTimeout(60,
                  [seen](std::stop_token stop) {
                      *seen = stop;
                      return 3;
                  }),
        3);
    EXPECT_FALSE(seen->stop_requested());
}

TEST(WithTimeout, WorkThatIgnoresItsStopNeverHoldsTheCaller)
{
    // The work waits for the test, not for its token: the caller must not wait for it.
    auto release = std::make_shared<std::promise<void>>();
    auto finished = std::make_shared<std::promise<void>>();
    // The promises are shared with the work because it keeps running after withTimeout has given
    // up on it.
    std::shared_future<void> released = release->get_future().share();
    std::future<void> workFinished = finished->get_future();
    auto caller = std::async(std::launch::async, [released, finished] {
        return withTimeout(0.05, [released, finished](std::stop_token) {
            released.wait();
            finished->set_value();
            return 9; // too late: dropped
        });
    });
    // Whether the caller returned is noted before releasing the work, and the work is released
    // before any assertion can end the test, so the left-behind thread never stays blocked.
    const bool returned = caller.wait_for(60s) == std::future_status::ready;
    release->set_value();
    ASSERT_TRUE(returned) << "the caller waited for abandoned work";
    try {
        caller.get();
        FAIL();
    } catch (const OrvaneError& e) {
        EXPECT_EQ(e, OrvaneError::timeout());
    }
    EXPECT_EQ(workFinished.wait_for(60s), std::future_status::ready);
}

TEST(WithTimeout, CancellationRacingTheResultGivesOneOfThem)
{
    // The caller's stop and the work's value arrive together: the caller gets
    // exactly one of them, never a time-out, a hang or a crash.
    for (int round = 0; round < 50; ++round) {
        std::stop_source caller;
        auto go = std::make_shared<std::promise<void>>();
        std::shared_future<void> ready = go->get_future().share();
        // The canceller fires only once the work is returning its value, so stop and result land
        // together; fifty rounds vary the interleaving.
        std::thread canceller([&caller, ready] {
            ready.wait();
            caller.request_stop();
        });
        try {
            int value = withTimeout(
                60,
                [go, round](std::stop_token) {
                    go->set_value();
                    return round;
                },
                caller.get_token());
            EXPECT_EQ(value, round);
        } catch (const OrvaneError& e) {
            EXPECT_EQ(e, OrvaneError::cancelled()) << round;
        }
        canceller.join();
    }
}

TEST(TranscriptionOptions, EqualityIsOrderSensitive)
{
    // Terms compare as an ordered list, so swapping two makes the options unequal; useVAD takes
    // part too.
    TranscriptionOptions a{LanguageSet::russian(), {"Kubernetes", "Orvane"}, true};
    TranscriptionOptions b = a;
    EXPECT_EQ(a, b);
    b.terms = {"Orvane", "Kubernetes"};
    EXPECT_NE(a, b);
    b = a;
    b.useVAD = false;
    EXPECT_NE(a, b);
}
