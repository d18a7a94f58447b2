#include "platform/permissions/LinuxPermissionProbe.h"
#include "platform/fake/FakeProcessLauncher.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace orvane {
namespace {

using P = SystemPermission;

TEST(LinuxPermissionProbe, SettingsPanelsOfKnownDesktops)
{
    using Command = std::optional<std::vector<std::string>>;
    EXPECT_EQ(LinuxPermissionProbe::settingsCommand(P::microphone, "ubuntu:GNOME"),
        Command({"gnome-control-center", "sound"}));
    EXPECT_EQ(LinuxPermissionProbe::settingsCommand(P::postEvents, "KDE"), Command({"systemsettings", "kcm_access"}));
    EXPECT_EQ(LinuxPermissionProbe::settingsCommand(P::accessibility, "XFCE"), std::nullopt);
    EXPECT_EQ(LinuxPermissionProbe::settingsCommand(P::inputMonitoring, "GNOME"), std::nullopt);
}

TEST(LinuxPermissionProbe, WithoutADesktopEverythingButSpeechIsDeniedAndHelpIsShown)
{
    ::unsetenv("DISPLAY");
    ::unsetenv("PULSE_SERVER");
    ::setenv("XDG_RUNTIME_DIR", "/nonexistent", 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    ::setenv("XDG_CURRENT_DESKTOP", "none", 1);
    FakeProcessLauncher launcher;
    std::vector<P> helped;
    LinuxPermissionProbe probe(launcher, [&](P p) { helped.push_back(p); });
    for (auto p : {P::postEvents, P::inputMonitoring, P::microphone, P::screenRecording})
        EXPECT_EQ(probe.status(p), PermissionStatus::denied) << SystemPermissions::id(p);
    EXPECT_EQ(probe.status(P::speechRecognition), PermissionStatus::granted);
    bool answered = false;
    probe.requestAndWait(P::microphone, [&](bool granted) { answered = !granted; });
    EXPECT_TRUE(answered);
    probe.openSettings(P::microphone);
    EXPECT_EQ(helped, (std::vector<P>{P::microphone}));
    EXPECT_TRUE(launcher.launched.empty());
    ::setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    probe.openSettings(P::accessibility);
    ASSERT_EQ(launcher.launched.size(), 1u);
    EXPECT_EQ(launcher.launched[0][1], "universal-access");
}

} // namespace
} // namespace orvane
