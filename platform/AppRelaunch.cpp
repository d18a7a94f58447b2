/*
 * Restarts the program. relaunch starts either a shell helper that waits for the old pid and then
 * execs the program, or, in a sandbox, the program itself with "--relaunched-from <pid>"; only
 * after a successful start does it call terminate. The new instance reads that flag with
 * relaunchedFrom and waits in waitForPreviousInstance, which polls processIsRunning through /proc.
 */
#include "platform/AppRelaunch.h"

#include "core/diagnostics/Log.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace orvane::AppRelaunch {

// Any of the variables counts when set, even to an empty value; the error_code keeps exists from
// throwing.
bool isSandboxed()
{
    std::error_code error;
    return std::getenv("APP_SANDBOX_CONTAINER_ID") || std::getenv("FLATPAK_ID")
        || std::filesystem::exists("/.flatpak-info", error);
}

std::string executablePath()
{
    std::error_code error;
    // A failed read leaves the path empty; the error is not reported.
    std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
    // A program replaced on disk while running reads as "<path> (deleted)".
    static constexpr std::string_view deleted = " (deleted)";
    // "/opt/orvane (deleted)" becomes "/opt/orvane"; the strict > leaves a path that is only the
    // suffix untouched.
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return path;
}

std::vector<std::string> helperArguments(const std::string& executable, int pid, int deadlineTicks)
{
    // Every 0.1 s tick counts one; with 300 ticks the helper exits with status 1 after about 30 s
    // without starting the program, otherwise exec replaces the shell with it. Program and pid
    // travel as separate arguments, so no quoting is needed inside the script.
    const std::string script = "n=0; while kill -0 \"$1\" 2>/dev/null; do n=$((n+1)); [ \"$n\" -ge "
        + std::to_string(deadlineTicks) + " ] && exit 1; sleep 0.1; done; exec \"$0\"";
    return {"/bin/sh", "-c", script, executable, std::to_string(pid)};
}

void relaunch(ProcessLauncher& launcher, const std::function<void()>& terminate, bool sandboxed,
    const std::string& executable, int pid)
{
    try {
        if (sandboxed)
            launcher.launchDetached({executable, "--relaunched-from", std::to_string(pid)});
        else
            launcher.launchDetached(helperArguments(executable, pid));
    } catch (const std::exception& error) {
        Log::error("Перезапуск не удался: " + Log::describe(error), ReportPolicy::always);
        return;
    }
    // With an empty terminate the new instance starts while this one keeps running.
    if (terminate)
        terminate();
}

std::optional<int> relaunchedFrom(const std::vector<std::string>& arguments)
{
    // Only the first "--relaunched-from" is read; a missing or bad value ends the search with
    // none.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != "--relaunched-from")
            continue;
        if (i + 1 >= arguments.size())
            return std::nullopt;
        std::string_view text = arguments[i + 1];
        // from_chars rejects a leading '+', so it is dropped first: "+123" gives 123; "12x", an
        // empty value and numbers outside int32 give none.
        if (!text.empty() && text.front() == '+')
            text.remove_prefix(1);
        std::int32_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

void waitForPreviousInstance(const std::vector<std::string>& arguments, const std::function<bool(int)>& isRunning,
    const Clock& clock, const std::function<void(double)>& sleep)
{
    const auto pid = relaunchedFrom(arguments);
    if (!pid)
        return;
    // The check comes before each sleep, so the wait can run up to 0.05 s past the 5 s deadline.
    const double deadline = clock.uptime() + 5.0;
    while (isRunning(*pid) && clock.uptime() < deadline)
        sleep(0.05);
}

void waitForPreviousInstance(const std::vector<std::string>& arguments)
{
    waitForPreviousInstance(arguments, processIsRunning, SystemClock::shared(),
        [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); });
}

bool processIsRunning(int pid)
{
    if (pid <= 0)
        return false;
    // Signal 0 only probes; EPERM means the process exists but belongs to another user, so it
    // still counts as running.
    if (::kill(pid, 0) != 0 && errno != EPERM)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    // The state letter follows the last ')', since the command name may itself contain ')' or
    // spaces; an unreadable stat file leaves the text empty and the process counts as running.
    const auto close = text.rfind(')');
    if (close != std::string::npos && close + 2 < text.size())
        return text[close + 2] != 'Z';
    return true;
}

} // namespace orvane::AppRelaunch
