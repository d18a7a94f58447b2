/*
 * Checks that the status menu controller, started where no tray can show its icon, reports this
 * once through its notice callback and once in the log, and still follows state changes and
 * rebuilds its menu. The environment is set before the QApplication exists, so the xcb platform
 * connects to the headless X server and finds no session bus. The inner block destroys the
 * application before the desktop is torn down.
 */
#include "app/menu/StatusMenuController.h"

#include <QApplication>
#include <QMenu>
#include <gtest/gtest.h>

#include "FakeStatusMenuHost.h"
#include "app/tests/dictation/LogCapture.h"
#include "kit/tests/support/HeadlessDesktop.h"

namespace orvane::menu {
namespace {

// An X server with no tray on it and no session bus: nothing can show the icon.
TEST(StatusMenuWithoutTray, TheApplicationKeepsWorkingAndSaysOnceHowToReachTheSettings)
{
    // These must be set before QApplication is built, since Qt reads DISPLAY and the platform
    // choice when it starts; unsetting the bus address leaves no session bus to reach.
    orvane::test::HeadlessDesktop desktop;
    ::setenv("DISPLAY", desktop.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("XDG_CONFIG_HOME", (desktop.folder() / "config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (desktop.folder() / "state").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", desktop.folder().c_str(), 1);
    // QApplication keeps a reference to argc, so argc and argv must outlive it; argv needs a
    // writable name and a null terminator.
    int argc = 1;
    char name[] = "orvane_status_menu_notray_tests";
    char* argv[] = {name, nullptr};
    {
        QApplication app(argc, argv);
        orvane::test::LogCapture log;
        test::FakeStatusMenuHost host;
        std::vector<std::string> notices;
        StatusMenuController::Options options;
        // Each notice is kept as "title / detail", so both the count and the exact text can be
        // checked.
        options.notice
            = [&](const std::string& title, const std::string& detail) { notices.push_back(title + " / " + detail); };
        StatusMenuController controller(host, options);
        EXPECT_FALSE(controller.trayAvailable());
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(
            notices[0], std::string(StatusMenuController::noTrayTitle) + " / " + StatusMenuController::noTrayDetail);

        // State changes and a rebuilt menu neither fail nor repeat the notice.
        host.phase = overlay::OverlayModel::Phase::recording;
        // Events are processed after the change so any queued handling runs before the icon is
        // read.
        host.changed();
        QCoreApplication::processEvents();
        EXPECT_EQ(controller.icon(), StatusIcon::recording);
        controller.rebuild();
        EXPECT_FALSE(controller.menu()->actions().isEmpty());
        EXPECT_EQ(notices.size(), 1u);
        EXPECT_EQ(log.lines(),
            std::vector<std::string>{
                "Значка Orvane в трее нет — Диктовка работает по горячей клавише. Чтобы открыть настройки, "
                "запусти Orvane ещё раз."})
            << "said once in the log, in the user's language";
    }
}

} // namespace
} // namespace orvane::menu
