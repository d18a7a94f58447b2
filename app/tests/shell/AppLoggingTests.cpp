// What the core libraries write reaches the application's log, errors at the
// error level; settings that do not read are among them.

#include <gtest/gtest.h>

#include "app/shell/AppLogging.h"
#include "app/tests/dictation/LogCapture.h"
#include "core/common/CoreLog.h"
#include "core/common/Scheduler.h"
#include "core/settings/SettingsStore.h"

namespace orvane {
namespace {

TEST(AppLoggingTest, CoreMessagesReachTheLogAtTheirLevels)
{
    test::LogCapture log;
    AppLogging::install();
    CoreLog::info("сведения");
    CoreLog::warn("предупреждение");
    DefaultsStore defaults;
    defaults.set(SettingsStore::key, "not json");
    ManualScheduler main;
    SettingsStore store(defaults, main);
    CoreLog::setSink({});
    const auto lines = log.leveled();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "INFO сведения");
    EXPECT_EQ(lines[1], "WARN предупреждение");
    EXPECT_EQ(lines[2], "ERROR Настройки не читаются (8 байт) — все сброшены к стандартным");
    EXPECT_EQ(defaults.string(SettingsStore::unreadableKey), "not json") << "kept aside before the defaults";
}

} // namespace
} // namespace orvane
