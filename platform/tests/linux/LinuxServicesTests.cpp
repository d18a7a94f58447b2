/*
 * Tests Linux services with real files and processes. XdgAutostart writes, reads and removes an
 * autostart desktop entry in a temporary folder, and picks the desktop's settings program from
 * XDG_CURRENT_DESKTOP. The relaunch helper waits for an old pid before starting a program, and
 * PosixProcessLauncher starts detached programs. The programs involved are small shell scripts
 * made executable in temporary folders. They run asynchronously, so checks poll through eventually
 * for up to a minute.
 */
#include "core/common/OrvaneError.h"
#include "core/tests/support/ScopedEnv.h"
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

// A missing file yields an empty string, which waitForRun treats as not yet run.
std::string readFile(const fs::path& file)
{
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits (for a real process) until `done` holds, at most a minute.
template <typename Done>
bool eventually(Done done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Checked once more after the loop, so a change right at the deadline still counts.
    return done();
}

// A folder of stand-in programs, the only one on PATH while it lives: each
// writes its name and arguments into "<name>.ran" beside the folder.
class StandInPrograms {
public:
    explicit StandInPrograms(const std::vector<std::string>& names)
    {
        fs::create_directories(bin());
        for (const auto& name : names) {
            const fs::path program = bin() / name;
            // The script writes "<name> <arguments>" and a newline. With no arguments "$*" is
            // empty, so gnome-tweaks writes "gnome-tweaks \n".
            std::ofstream(program) << "#!/bin/sh\necho \"" << name << " $*\" > '" << ran(name).string() << "'\n";
            // owner_all includes execute, so the script can be run.
            fs::permissions(program, fs::perms::owner_all);
        }
    }

    fs::path bin() const { return folder / "bin"; }
    fs::path ran(const std::string& name) const { return folder / (name + ".ran"); }
    // What the program wrote once it ran ("name arguments"), or nothing after a minute.
    std::string waitForRun(const std::string& name) const
    {
        // The shell's redirect creates the file before writing, so an empty file is still treated
        // as not yet run.
        return eventually([&] { return !readFile(ran(name)).empty(); }) ? readFile(ran(name)) : std::string();
    }
    // The programs that ran, at once.
    std::vector<std::string> runs(const std::vector<std::string>& names) const
    {
        std::vector<std::string> out;
        for (const auto& name : names)
            if (fs::exists(ran(name)))
                out.push_back(name);
        return out;
    }

private:
    test::TempFolder folder;
    // Declared after folder, so bin() is valid when PATH is set. PATH then holds only this folder,
    // and only the programs made here can be found by name.
    test::ScopedEnv path{"PATH", bin().string()};
};

TEST(XdgAutostart, WritesReadsAndRemovesTheEntry)
{
    test::TempFolder folder;
    // A path with a space checks that the Exec line quotes it.
    XdgAutostart item("/opt/Or vane/orvane", folder / "autostart");
    EXPECT_EQ(item.status(), Autostart::Status::notRegistered);
    EXPECT_TRUE(LaunchAtLogin::setEnabled(item, true));
    const std::string entry = readFile(item.entry());
    EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(entry.find("Exec=\"/opt/Or vane/orvane\"\n"), std::string::npos);
    EXPECT_EQ(item.status(), Autostart::Status::enabled);
    // Appending Hidden=true makes status report requiresApproval. Turning the item off then
    // returns false and leaves the file in place.
    std::ofstream(item.entry(), std::ios::app) << "Hidden=true\n";
    EXPECT_EQ(item.status(), Autostart::Status::requiresApproval);
    // Switched off by the desktop already: nothing to unregister.
    EXPECT_FALSE(LaunchAtLogin::setEnabled(item, false));
    EXPECT_TRUE(fs::exists(item.entry()));
    EXPECT_TRUE(LaunchAtLogin::setEnabled(item, true));
    // After it was enabled again, turning it off removes the entry although the call returns
    // false.
    EXPECT_FALSE(LaunchAtLogin::setEnabled(item, false));
    EXPECT_FALSE(fs::exists(item.entry()));
}

TEST(XdgAutostart, TheDesktopsSettingsOfProgramsStartedAtLogin)
{
    using Commands = std::vector<std::vector<std::string>>;
    // KDE lists two candidates. A prefixed value such as "ubuntu:GNOME" still maps to GNOME, while
    // Openbox and an empty value map to none.
    const std::vector<std::pair<std::string, Commands>> cases{
        {"KDE", {{"systemsettings", "kcm_autostart"}, {"systemsettings5", "kcm_autostart"}}},
        {"XFCE", {{"xfce4-session-settings"}}},
        {"X-Cinnamon", {{"cinnamon-settings", "startup"}}},
        {"ubuntu:GNOME", {{"gnome-session-properties"}, {"gnome-tweaks"}}},
        {"Openbox", {}},
        {"", {}},
    };
    for (const auto& [desktop, commands] : cases)
        EXPECT_EQ(XdgAutostart::settingsCommands(desktop), commands) << desktop;

    // A desktop without such settings: nothing opens, and the row says who keeps the entry.
    ::setenv("XDG_CURRENT_DESKTOP", "Openbox", 1);
    test::TempFolder folder;
    XdgAutostart item("/usr/bin/orvane", folder / "autostart");
    EXPECT_FALSE(item.openSystemSettings());
    EXPECT_EQ(LaunchAtLogin::openSystemSettings(item), std::string(LaunchAtLogin::managedHereText));
}

TEST(XdgAutostart, TheFirstInstalledSettingsOpenAndTheRowSaysNothingElse)
{
    struct Case {
        const char* desktop;
        std::vector<std::string> installed;
        std::optional<std::string> opened; // what ran, or none: the row says Orvane keeps the entry
    };
    const std::vector<std::string> all{
        "gnome-session-properties", "gnome-tweaks", "systemsettings", "systemsettings5", "xfce4-session-settings"};
    // Each expected line follows the script format. The "GNOME" case with only systemsettings
    // installed opens nothing, since that program is not a GNOME candidate.
    const Case cases[] = {
        {"ubuntu:GNOME", {"gnome-session-properties", "gnome-tweaks"}, "gnome-session-properties \n"},
        {"GNOME", {"gnome-tweaks"}, "gnome-tweaks \n"},
        {"KDE", {"systemsettings5"}, "systemsettings5 kcm_autostart\n"},
        {"XFCE", {"xfce4-session-settings"}, "xfce4-session-settings \n"},
        {"XFCE", {}, std::nullopt},
        {"GNOME", {"systemsettings"}, std::nullopt},
    };
    test::TempFolder folder;
    XdgAutostart item("/usr/bin/orvane", folder / "autostart");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop + (c.installed.empty() ? std::string(" with nothing") : " with " + c.installed[0]));
        test::ScopedEnv desktop("XDG_CURRENT_DESKTOP", c.desktop);
        // Made fresh per case, so only this case's programs are on PATH.
        StandInPrograms programs(c.installed);
        const std::optional<std::string> note = LaunchAtLogin::openSystemSettings(item);
        if (!c.opened) {
            EXPECT_EQ(note, std::string(LaunchAtLogin::managedHereText));
            EXPECT_EQ(programs.runs(all), std::vector<std::string>{});
            continue;
        }
        if (note) {
            ADD_FAILURE() << "nothing opened; the row says: " << *note;
            continue;
        }
        // The program's name is the text before the first space of the expected line.
        const std::string name = c.opened->substr(0, c.opened->find(' '));
        EXPECT_EQ(programs.waitForRun(name), *c.opened);
        // Only the first installed candidate runs, even when a later one is installed too.
        EXPECT_EQ(programs.runs(all), std::vector<std::string>{name}) << "one program opens the settings";
    }
}

TEST(RelaunchHelper, StartsTheProgramOnceTheOldProcessHasEnded)
{
    test::TempFolder folder;
    const fs::path program = folder / "program.sh";
    const fs::path mark = folder / "started";
    std::ofstream(program) << "#!/bin/sh\necho started > '" << mark.string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    const pid_t old = ::fork();
    // The child exits after 0.3 s and the helper is given its pid.
    if (old == 0) {
        ::usleep(300'000);
        ::_exit(0);
    }
    PosixProcessLauncher launcher;
    launcher.launchDetached(AppRelaunch::helperArguments(program.string(), old));
    ::usleep(100'000);
    // At about 0.1 s the child still sleeps, so the program must not have started.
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
    // execv needs a null-terminated array of char pointers. They point into args, which outlives
    // the call, and argv[0] must be a path, since execv does not search PATH.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Run in a forked child rather than detached, so its exit status can be read with waitpid.
    const pid_t helper = ::fork();
    if (helper == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    bool reaped = false;
    // Once waitpid has returned the helper's pid, later calls no longer can, so the flag keeps the
    // result for eventually's final check.
    const bool ended = eventually([&] { return reaped = reaped || ::waitpid(helper, &status, WNOHANG) == helper; });
    ::kill(stuck, SIGKILL);
    ::waitpid(stuck, nullptr, 0);
    // The stuck child is killed and reaped before this assert, because a failed assert returns
    // early.
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(status));
    // Exit status 1 and no mark: the helper gave up at its deadline without starting the program.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_FALSE(fs::exists(mark));
}

TEST(PosixProcessLauncher, AProgramThatCannotStartIsAnError)
{
    PosixProcessLauncher launcher;
    EXPECT_THROW(launcher.launchDetached({"/nonexistent/program"}), OrvaneError);
    // An empty argument list is an error too.
    EXPECT_THROW(launcher.launchDetached({}), OrvaneError);
}

TEST(PosixProcessLauncher, AProgramNamedWithoutItsPathIsLookedUpInPath)
{
    StandInPrograms programs({"orvane-opener"});
    PosixProcessLauncher launcher;
    launcher.launchDetached({"orvane-opener", "sound"});
    EXPECT_EQ(programs.waitForRun("orvane-opener"), "orvane-opener sound\n");
    try {
        launcher.launchDetached({"orvane-not-installed"});
        ADD_FAILURE() << "a program not on PATH started";
    } catch (const OrvaneError& error) {
        // The error message names the program that could not be found.
        EXPECT_NE(error.message().find("orvane-not-installed"), std::string::npos) << error.message();
    }
}

TEST(PosixProcessLauncher, AProgramThatEndedLeavesNoZombieBehind)
{
    test::TempFolder folder;
    const fs::path program = folder / "program.sh";
    const fs::path pidFile = folder / "pid";
    // The pid goes to a .part file and is then renamed, so the pid file never appears half
    // written.
    std::ofstream(program) << "#!/bin/sh\necho $$ > '" << pidFile.string() << ".part' && mv '" << pidFile.string()
                           << ".part' '" << pidFile.string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    PosixProcessLauncher().launchDetached({program.string()});
    ASSERT_TRUE(eventually([&] { return fs::exists(pidFile); }));
    pid_t pid = 0;
    std::ifstream(pidFile) >> pid;
    ASSERT_GT(pid, 0);
    // Ended and reaped: no entry left, not even a zombie's.
    EXPECT_TRUE(eventually([&] { return !fs::exists("/proc/" + std::to_string(pid)); }))
        << "process " << pid << " is still listed";
}

} // namespace
} // namespace orvane
