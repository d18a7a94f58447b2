#pragma once

// Quits the running application and starts it again. Outside a sandbox a
// small shell helper waits for the old process to end and then starts the
// program; it gives up after a deadline, so a process that never ends leaves
// no helper behind. Inside a Flatpak sandbox the new instance is started at
// once with "--relaunched-from <pid>" and waits itself (at most 5 seconds).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/common/Clock.h"

namespace orvane {

// Starts a program without waiting for it; throws OrvaneError when it cannot.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    virtual void launchDetached(const std::vector<std::string>& argv) = 0;
};

namespace AppRelaunch {

// How long the helper waits for the old process, in tenths of a second.
inline constexpr int helperDeadlineTicks = 300;

// A Flatpak sandbox ("/.flatpak-info", FLATPAK_ID) or the sandbox variable.
bool isSandboxed();
// The program's own path, from /proc/self/exe.
std::string executablePath();

// "/bin/sh", "-c", <script>, <executable>, <pid>: the script sees the program
// as $0 and the process id as $1.
std::vector<std::string> helperArguments(
    const std::string& executable, int pid, int deadlineTicks = helperDeadlineTicks);

// Starts the new instance and then asks the application to quit through
// `terminate`; on failure writes "Перезапуск не удался: …" and keeps running.
void relaunch(ProcessLauncher& launcher, const std::function<void()>& terminate, bool sandboxed,
    const std::string& executable, int pid);

// The process id after "--relaunched-from", if any reads as one.
std::optional<int> relaunchedFrom(const std::vector<std::string>& arguments);
// When started by a sandboxed relaunch, waits until the previous instance has
// ended, at most 5 seconds, looking every 0.05 seconds.
void waitForPreviousInstance(const std::vector<std::string>& arguments, const std::function<bool(int)>& isRunning,
    const Clock& clock, const std::function<void(double)>& sleep);
// The same on the real system.
void waitForPreviousInstance(const std::vector<std::string>& arguments);
// Whether a process with that id exists and is not a zombie.
bool processIsRunning(int pid);

} // namespace AppRelaunch
} // namespace orvane
