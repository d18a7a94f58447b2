/*
 * Tests the Linux permission probe without real services. It covers which settings panels are
 * chosen for a desktop name, the fallback when a settings program is not installed, and the
 * answers given when no display, sound server or session bus can be reached. A fake launcher
 * records the commands that would be started and can treat named programs as missing. A callback
 * records each permission for which help was shown instead of a panel.
 */
#include "platform/permissions/LinuxPermissionProbe.h"
#include "core/tests/support/ScopedEnv.h"
#include "platform/fake/FakeProcessLauncher.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace orvane {
namespace {

using P = SystemPermission;

TEST(LinuxPermissionProbe, SettingsPanelsOfKnownDesktops)
{
    using Commands = std::vector<std::vector<std::string>>;
    // The desktop string can hold several colon-separated names; "ubuntu:GNOME" still selects
    // GNOME's panel.
    EXPECT_EQ(LinuxPermissionProbe::settingsCommands(P::microphone, "ubuntu:GNOME"),
        (Commands{{"gnome-control-center", "sound"}}));
    EXPECT_EQ(LinuxPermissionProbe::settingsCommands(P::postEvents, "KDE"),
        (Commands{{"systemsettings", "kcm_access"}, {"systemsettings5", "kcm_access"}}));
    // An empty list means no panel is known for that permission on that desktop.
    EXPECT_EQ(LinuxPermissionProbe::settingsCommands(P::accessibility, "XFCE"), Commands{});
    EXPECT_EQ(LinuxPermissionProbe::settingsCommands(P::inputMonitoring, "GNOME"), Commands{});
}

TEST(LinuxPermissionProbe, SettingsThatAreNotInstalledArePassedOverForTheNextOrTheHelp)
{
    struct Case {
        const char* label;
        const char* desktop;
        std::set<std::string> notInstalled;
        std::vector<std::vector<std::string>> launched;
        bool helped;
    };
    const Case cases[] = {
        {"the newer name", "KDE", {}, {{"systemsettings", "kcm_pulseaudio"}}, false},
        {"the older name", "KDE", {"systemsettings"}, {{"systemsettings5", "kcm_pulseaudio"}}, false},
        {"neither", "KDE", {"systemsettings", "systemsettings5"}, {}, true},
        {"GNOME's panel", "GNOME", {}, {{"gnome-control-center", "sound"}}, false},
        {"GNOME without its settings", "GNOME", {"gnome-control-center"}, {}, true},
        {"no panel known", "LXQt", {}, {}, true},
    };
    for (const Case& c : cases) {
        // The probe reads XDG_CURRENT_DESKTOP, which is set anew for each case.
        test::ScopedEnv desktop("XDG_CURRENT_DESKTOP", c.desktop);
        FakeProcessLauncher launcher;
        launcher.notInstalled = c.notInstalled;
        std::vector<P> helped;
        LinuxPermissionProbe probe(launcher, [&](P p) { helped.push_back(p); });
        probe.openSettings(P::microphone);
        EXPECT_EQ(launcher.launched, c.launched) << c.label;
        // In these cases help is shown only when no listed command could be launched; no case both
        // launches a command and shows help.
        EXPECT_EQ(helped, c.helped ? std::vector<P>{P::microphone} : std::vector<P>{}) << c.label;
    }
}

// Points every service the probe looks at to nothing, so each check fails. These variables stay
// changed for the rest of the process.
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
    // Speech recognition is expected to be granted even with nothing reachable.
    EXPECT_EQ(probe.status(P::speechRecognition), PermissionStatus::granted);
    bool answered = false;
    // The flag becomes true only if the callback runs before requestAndWait returns and reports a
    // denial.
    probe.requestAndWait(P::microphone, [&](bool granted) { answered = !granted; });
    EXPECT_TRUE(answered);
    probe.openSettings(P::microphone);
    EXPECT_EQ(helped, (std::vector<P>{P::microphone}));
    EXPECT_TRUE(launcher.launched.empty());
    ::setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    // The desktop is read again at each call, so after the change GNOME's accessibility panel is
    // launched.
    probe.openSettings(P::accessibility);
    ASSERT_EQ(launcher.launched.size(), 1u);
    // Index 1 is the panel argument that follows the program name.
    EXPECT_EQ(launcher.launched[0][1], "universal-access");
}

} // namespace
} // namespace orvane
