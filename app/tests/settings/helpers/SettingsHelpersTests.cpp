/*
 * Tests the helpers behind the settings page. formatDuration turns seconds into whole minutes and
 * hours. runningApps turns the windows from a fake window list into named apps, using a fake set
 * of installed desktop entries, and appIcon finds an icon through those same entries. Both fakes
 * start empty in each test and are filled by hand; the installed fake counts its lookups, so the
 * last test can tell whether answers are reused.
 */
#include <gtest/gtest.h>

#include <limits>

#include "app/settings/helpers/Duration.h"
#include "app/settings/helpers/RunningApps.h"
#include "platform/fake/FakeDesktopApplications.h"

namespace orvane::test {
namespace {

using settings::RunningApp;

TEST(FormatDuration, WholeMinutesAndHours)
{
    // Seconds are cut down to whole minutes, never rounded: 5430.9 s is 90 whole minutes, shown as
    // 1 ч 30 мин, and 59 s is still 0 мин. Hours appear only from 3600 on and have no cap, so
    // 360000 gives 100 ч.
    const std::vector<std::pair<double, std::string>> cases{
        {0, "0 мин"}, {59, "0 мин"}, {60, "1 мин"}, {3599, "59 мин"}, {3600, "1 ч 0 мин"}, {5430.9, "1 ч 30 мин"},
        {7260, "2 ч 1 мин"}, {360000, "100 ч 0 мин"},
        // Values no caller passes read as nothing.
        {std::numeric_limits<double>::quiet_NaN(), "0 мин"}, {std::numeric_limits<double>::infinity(), "0 мин"},
        {1e300, "0 мин"}};
    for (const auto& [seconds, text] : cases) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(settings::formatDuration(seconds), text);
    }
}

// Builds a window whose name is copied from its window class; regular false marks a window that is
// not an ordinary app window, like the dock below.
RunningWindow window(std::int32_t pid, std::string appID, std::string windowClass, bool regular = true)
{
    ActiveApplication app;
    app.pid = pid;
    app.appID = std::move(appID);
    app.windowClass = std::move(windowClass);
    app.name = app.windowClass;
    return {app, regular};
}

class RunningApplications : public ::testing::Test {
protected:
    fake::FakeRunningWindows windows;
    fake::FakeInstalledApplications installed;
};

TEST_F(RunningApplications, OrdinaryWindowsOnlyOncePerProcessSortedByCodePoints)
{
    installed.applications = {{"org.gnome.Nautilus", "Файлы", "org.gnome.Nautilus"}, {"zed", "Zed", "zed"},
        {"notes", "notes", ""}, {"geary", "Почта", "geary"}, {"arc", "Arc", "arc"}};
    windows.windows = {
        window(10, "zed", "Zed"),
        window(11, "notes", "Notes"),
        window(11, "notes", "Notes"),            // a second window of the same process
        window(12, "geary", "Geary"),
        window(13, "plank", "Plank", false),     // a dock
        window(14, "", ""),                      // a window that tells nothing
        window(15, "arc", "Arc"),
        window(16, "zed", "Zed"),                // a second instance
        window(17, "org.gnome.Nautilus", "Org.gnome.Nautilus"),
    };
    // The dock, the empty window and pid 11's second window are dropped, while pids 10 and 16 are
    // separate processes and both stay. Names come from desktop entries where one exists, so notes
    // keeps its lower-case entry name, and the Nautilus window comes back under the stored id of
    // the default rules. The order compares code points, so Latin capitals come before lower case
    // and both before Cyrillic: Arc, Zed, Zed, notes, Почта, Файлы.
    const std::vector<RunningApp> expected{{"arc", "Arc"}, {"zed", "Zed"}, {"zed", "Zed"}, {"notes", "notes"},
        {"geary", "Почта"}, {"com.apple.finder", "Файлы"}};
    EXPECT_EQ(settings::runningApps(windows, installed), expected);
}

TEST_F(RunningApplications, WithoutADesktopEntryTheWindowNamesIt)
{
    windows.windows = {window(20, "editor", "Editor"), window(21, "", "Scratch")};
    ActiveApplication untitled;
    untitled.pid = 22;
    untitled.appID = "tool";
    windows.windows.push_back({untitled, true});
    // With no installed entries, the id is the window's appID or, when that is empty, its window
    // class. The name falls back from the window name to the appID, as it does for tool.
    const std::vector<RunningApp> expected{{"editor", "Editor"}, {"Scratch", "Scratch"}, {"tool", "tool"}};
    EXPECT_EQ(settings::runningApps(windows, installed), expected);
}

TEST_F(RunningApplications, IconsComeFromTheDesktopEntryOfTheStoredOrALinuxId)
{
    installed.applications = {{"org.gnome.Nautilus", "Файлы", "org.gnome.Nautilus"}, {"gimp", "GIMP", ""},
        {"zed", "Zed", "/opt/zed/icon.png"}};
    // An entry's icon may be a file path or an icon name and comes back as given; an entry with an
    // empty icon gives nullopt, the same as an id with no entry at all.
    EXPECT_EQ(settings::appIcon(installed, "zed"), "/opt/zed/icon.png");
    // A stored id of the default rules reaches the Linux application it stands for.
    EXPECT_EQ(settings::appIcon(installed, "com.apple.finder"), "org.gnome.Nautilus");
    EXPECT_EQ(settings::appIcon(installed, "gimp"), std::nullopt);
    EXPECT_EQ(settings::appIcon(installed, "com.example.Missing"), std::nullopt);
    // Nothing is kept between calls.
    const int before = installed.lookups;
    settings::appIcon(installed, "zed");
    EXPECT_GT(installed.lookups, before);
}

} // namespace
} // namespace orvane::test
