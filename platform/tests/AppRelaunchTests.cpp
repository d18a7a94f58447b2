/*
 * Checks the relaunch helpers with a fake process launcher and a manual clock: the shell command
 * that waits for this process to exit and then starts the program again, the direct relaunch path,
 * parsing of the previous process id from the arguments, the five-second wait for the previous
 * instance, and the real process lookups.
 */
#include "core/diagnostics/Log.h"
#include "core/tests/support/TempFolder.h"
#include "platform/AppRelaunch.h"
#include "platform/fake/FakeProcessLauncher.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace orvane {
namespace {

TEST(AppRelaunch, TheHelperGetsTheProgramAsDollarZeroAndThePidAsDollarOne)
{
    // The script reads the program as $0 and the pid as $1, so neither value is pasted into the
    // script text.
    const auto args = AppRelaunch::helperArguments("/usr/bin/orvane", 4242);
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(args[0], "/bin/sh");
    EXPECT_EQ(args[1], "-c");
    EXPECT_NE(args[2].find("kill -0 \"$1\""), std::string::npos);
    EXPECT_NE(args[2].find("exec \"$0\""), std::string::npos);
    EXPECT_NE(args[2].find("-ge 300 ] && exit 1"), std::string::npos); // the helper has a deadline
    EXPECT_EQ(args[3], "/usr/bin/orvane");
    EXPECT_EQ(args[4], "4242");
}

TEST(AppRelaunch, StartsTheHelperThenQuitsOrLogsAndStays)
{
    test::TempFolder folder;
    Log::setDirectory(folder.path());
    FakeProcessLauncher launcher;
    int terminations = 0;
    AppRelaunch::relaunch(
        launcher, [&] { ++terminations; }, false, "/usr/bin/orvane", 77);
    ASSERT_EQ(launcher.launched.size(), 1u);
    EXPECT_EQ(launcher.launched[0], AppRelaunch::helperArguments("/usr/bin/orvane", 77));
    EXPECT_EQ(terminations, 1);

    // With the flag set no shell helper is used: the program itself gets --relaunched-from and the
    // old pid.
    AppRelaunch::relaunch(
        launcher, [&] { ++terminations; }, true, "/app/bin/orvane", 77);
    EXPECT_EQ(launcher.launched.back(), (std::vector<std::string>{"/app/bin/orvane", "--relaunched-from", "77"}));
    EXPECT_EQ(terminations, 2);

    // A refused launch leaves the app running, and exactly one ERROR line is logged.
    launcher.refuse = true;
    AppRelaunch::relaunch(
        launcher, [&] { ++terminations; }, false, "/usr/bin/orvane", 77);
    EXPECT_EQ(terminations, 2);
    Log::flush();
    std::ifstream in(Log::fileURL());
    std::ostringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    const auto first = log.find("[ERROR] Перезапуск не удался: OrvaneError.");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find("[ERROR]", first + 1), std::string::npos);
}

TEST(AppRelaunch, ReadsThePreviousProcessIdOnlyWhenItIsANumber)
{
    using A = std::vector<std::string>;
    EXPECT_EQ(AppRelaunch::relaunchedFrom(A{"orvane"}), std::nullopt);
    EXPECT_EQ(AppRelaunch::relaunchedFrom(A{"orvane", "--relaunched-from"}), std::nullopt);
    EXPECT_EQ(AppRelaunch::relaunchedFrom(A{"orvane", "--relaunched-from", "12x"}), std::nullopt);
    // A value beyond int range is refused rather than wrapped.
    EXPECT_EQ(AppRelaunch::relaunchedFrom(A{"orvane", "--relaunched-from", "99999999999"}), std::nullopt);
    EXPECT_EQ(AppRelaunch::relaunchedFrom(A{"orvane", "--relaunched-from", "+123"}), 123);
    // Signs are accepted, so "+123" gives 123, and only the first occurrence of the flag counts,
    // so this gives -5 rather than 9.
    EXPECT_EQ(AppRelaunch::relaunchedFrom(A{"--relaunched-from", "-5", "--relaunched-from", "9"}), -5);
}

TEST(AppRelaunch, WaitsForThePreviousInstanceAtMostFiveSeconds)
{
    ManualClock clock;
    int looks = 0;
    auto sleep = [&](double s) { clock.advance(s); };
    // Not relaunched: no look at all.
    AppRelaunch::waitForPreviousInstance(
        {"orvane"}, [&](int) { return ++looks, true; }, clock, sleep);
    EXPECT_EQ(looks, 0);
    // Gone already: one look.
    AppRelaunch::waitForPreviousInstance(
        {"orvane", "--relaunched-from", "5"}, [&](int) { return ++looks, false; }, clock, sleep);
    EXPECT_EQ(looks, 1);
    // Ends after three looks.
    looks = 0;
    AppRelaunch::waitForPreviousInstance(
        {"orvane", "--relaunched-from", "5"}, [&](int) { return ++looks < 3; }, clock, sleep);
    EXPECT_EQ(looks, 3);
    // Never ends: gives up at the deadline.
    const double start = clock.uptime();
    AppRelaunch::waitForPreviousInstance(
        {"orvane", "--relaunched-from", "5"}, [](int) { return true; }, clock, sleep);
    // The sleep callback advances the manual clock, so this measures simulated time; the wait
    // stops within 0.051 s of five seconds.
    EXPECT_NEAR(clock.uptime() - start, 5.0, 0.051);
}

TEST(AppRelaunch, ProcessLookups)
{
    EXPECT_TRUE(AppRelaunch::processIsRunning(static_cast<int>(::getpid())));
    // 0 and -1 do not name a single process and must read as not running.
    EXPECT_FALSE(AppRelaunch::processIsRunning(0));
    EXPECT_FALSE(AppRelaunch::processIsRunning(-1));
    EXPECT_FALSE(AppRelaunch::executablePath().empty());
}

} // namespace
} // namespace orvane
