#include "app/menu/StatusMenuController.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

#include "FakeStatusMenuHost.h"
#include "app/tests/menu/tray/TrayProbe.h"
#include "app/tests/menu/tray/TrayTestBus.h"

namespace orvane::menu {
namespace {

using namespace std::chrono_literals;

// The application starts on a session bus with no tray host; the panel (here
// the test's StatusNotifier watcher) comes up after it, as at login with the
// application in autostart. Its own process: Qt settles once per process
// whether a StatusNotifier host serves its icons.
TEST(StatusMenuWithLateTray, TheIconRegistersOnceTheTrayHostComesUp)
{
    orvane::test::HeadlessDesktop desktop;
    ::setenv("DISPLAY", desktop.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("XDG_CURRENT_DESKTOP");
    ::setenv("XDG_CONFIG_HOME", (desktop.folder() / "config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (desktop.folder() / "state").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", desktop.folder().c_str(), 1);
    test::TrayTestBus bus(desktop);
    int argc = 1;
    char name[] = "orvane_status_menu_late_tray_tests";
    char* argv[] = {name, nullptr};
    {
        QApplication app(argc, argv);
        test::FakeStatusMenuHost host;
        std::vector<std::string> notices;
        StatusMenuController::Options options;
        options.notice = [&](const std::string& title, const std::string&) { notices.push_back(title); };
        StatusMenuController controller(host, options);
        EXPECT_FALSE(controller.trayAvailable());
        EXPECT_EQ(notices.size(), 1u) << "without a tray the user is told how to reach the settings";
        test::pump(200ms);
        EXPECT_FALSE(controller.trayAvailable()) << "no icon before there is a tray";

        bus.startHost();
        ASSERT_TRUE(test::waitUntil([&] { return controller.trayAvailable(); }))
            << "the icon was never made once the tray host came up";
        const auto line = bus.waitForHost("item ", 60s);
        ASSERT_TRUE(line) << "the item never registered with the tray host";

        // The registered item is the application's, with its state and menu.
        test::TrayProbe probe(bus.address());
        probe.service = QString::fromStdString(*line).split(' ').value(1);
        host.phase = overlay::OverlayModel::Phase::recording;
        host.changed();
        EXPECT_TRUE(probe.waitForIcon(StatusIcon::recording));
        EXPECT_FALSE(probe.openMenu().children.empty());
        EXPECT_EQ(notices.size(), 1u) << "the notice is not repeated";
    }
}

} // namespace
} // namespace orvane::menu
