#include "core/common/OrvaneError.h"
#include "core/tests/support/TempFolder.h"
#include "platform/LaunchAtLogin.h"
#include "platform/linux/PosixProcessLauncher.h"
#include "platform/linux/XdgAutostart.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& file)
{
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(XdgAutostart, WritesReadsAndRemovesTheEntry)
{
    test::TempFolder folder;
    XdgAutostart item("/opt/Or vane/orvane", folder / "autostart");
    EXPECT_EQ(item.status(), Autostart::Status::notRegistered);
    EXPECT_TRUE(LaunchAtLogin::setEnabled(item, true));
    const std::string entry = readFile(item.entry());
    EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(entry.find("Exec=\"/opt/Or vane/orvane\"\n"), std::string::npos);
    EXPECT_EQ(item.status(), Autostart::Status::enabled);
    std::ofstream(item.entry(), std::ios::app) << "Hidden=true\n";
    EXPECT_EQ(item.status(), Autostart::Status::requiresApproval);
    // Switched off by the desktop already: nothing to unregister.
    EXPECT_FALSE(LaunchAtLogin::setEnabled(item, false));
    EXPECT_TRUE(fs::exists(item.entry()));
    EXPECT_TRUE(LaunchAtLogin::setEnabled(item, true));
    EXPECT_FALSE(LaunchAtLogin::setEnabled(item, false));
    EXPECT_FALSE(fs::exists(item.entry()));
}

TEST(XdgAutostart, TheDesktopsSettingsOfProgramsStartedAtLogin)
{
    using Command = std::optional<std::vector<std::string>>;
    const std::vector<std::pair<std::string, Command>> cases{
        {"KDE", Command({"systemsettings", "kcm_autostart"})},
        {"XFCE", Command({"xfce4-session-settings"})},
        {"X-Cinnamon", Command({"cinnamon-settings", "startup"})},
        {"ubuntu:GNOME", Command({"gnome-session-properties"})},
        {"Openbox", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [desktop, command] : cases)
        EXPECT_EQ(XdgAutostart::settingsCommand(desktop), command) << desktop;

    // A desktop without such settings: nothing opens, and the line says who keeps the entry.
    ::setenv("XDG_CURRENT_DESKTOP", "Openbox", 1);
    test::TempFolder folder;
    XdgAutostart item("/usr/bin/orvane", folder / "autostart");
    EXPECT_FALSE(item.openSystemSettings());
    EXPECT_EQ(LaunchAtLogin::openSystemSettings(item), std::string(LaunchAtLogin::managedHereText));
}

// Waits (for a real process) until `done` holds, at most a minute.
template <typename Done>
bool eventually(Done done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
}

TEST(RelaunchHelper, StartsTheProgramOnceTheOldProcessHasEnded)
{
    test::TempFolder folder;
    const fs::path program = folder / "program.sh";
    const fs::path mark = folder / "started";
    std::ofstream(program) << "#!/bin/sh\necho started > '" << mark.string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    const pid_t old = ::fork();
    if (old == 0) {
        ::usleep(300'000);
        ::_exit(0);
    }
    PosixProcessLauncher launcher;
    launcher.launchDetached(AppRelaunch::helperArguments(program.string(), old));
    ::usleep(100'000);
    EXPECT_FALSE(fs::exists(mark)); // the old process still runs
    ::waitpid(old, nullptr, 0);
    EXPECT_TRUE(eventually([&] { return fs::exists(mark); }));
}

TEST(RelaunchHelper, GivesUpAtItsDeadlineWhenTheOldProcessNeverEnds)
{
    test::TempFolder folder;
    const fs::path program = folder / "program.sh";
    const fs::path mark = folder / "started";
    std::ofstream(program) << "#!/bin/sh\necho started > '" << mark.string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    const pid_t stuck = ::fork();
    if (stuck == 0) {
        ::pause();
        ::_exit(0);
    }
    // A deadline of three ticks: the helper ends after about 0.3 s.
    auto args = AppRelaunch::helperArguments(program.string(), stuck, 3);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t helper = ::fork();
    if (helper == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    bool reaped = false;
    const bool ended = eventually([&] { return reaped = reaped || ::waitpid(helper, &status, WNOHANG) == helper; });
    ::kill(stuck, SIGKILL);
    ::waitpid(stuck, nullptr, 0);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_FALSE(fs::exists(mark));
}

TEST(PosixProcessLauncher, AProgramThatCannotStartIsAnError)
{
    PosixProcessLauncher launcher;
    EXPECT_THROW(launcher.launchDetached({"/nonexistent/program"}), OrvaneError);
    EXPECT_THROW(launcher.launchDetached({}), OrvaneError);
}

} // namespace
} // namespace orvane
