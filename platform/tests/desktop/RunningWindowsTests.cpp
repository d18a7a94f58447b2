// The session's windows as the settings' application lists read them: the
// target application's window is in the window manager's client list, an
// ordinary window of its process with its class.

#include <algorithm>

#include "platform/tests/desktop/DesktopInputFixture.h"
#include "platform/x11/X11RunningWindows.h"

namespace orvane {
namespace {

TEST_F(DesktopInputTest, TheTargetsWindowIsAnOrdinaryRunningWindow)
{
    X11RunningWindows windows(desktop->display());
    std::vector<RunningWindow> listed;
    auto targetWindow = [&] {
        return std::find_if(
            listed.begin(), listed.end(), [&](const RunningWindow& w) { return w.app.pid == target->pid(); });
    };
    ASSERT_TRUE(pump(60, [&] {
        listed = windows.list();
        return targetWindow() != listed.end();
    })) << "the target's window is not in the client list";
    EXPECT_TRUE(targetWindow()->regular);
    EXPECT_FALSE(targetWindow()->app.windowClass.empty());
}

} // namespace
} // namespace orvane
