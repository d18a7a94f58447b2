#pragma once

// A private desktop for the tests of the real back-ends: Xvfb with openbox, a
// private D-Bus session with the accessibility bus switched on, and the input
// target application. Everything is started here, waited for, and stopped
// by process id (each in a process group of its own, so that what a daemon
// starts goes with it); files live in a temporary folder that is removed.
// The variables DISPLAY, DBUS_SESSION_BUS_ADDRESS and XDG_* of this process
// point at it while it runs.

#include <string>
#include <sys/types.h>
#include <vector>

namespace orvane::testing {

class HeadlessDesktop {
public:
    HeadlessDesktop() = default;
    ~HeadlessDesktop();
    HeadlessDesktop(const HeadlessDesktop&) = delete;
    HeadlessDesktop& operator=(const HeadlessDesktop&) = delete;

    // Starts everything but the target; false with `error` set when something fails.
    bool start();
    void stop();
    const std::string& error() const { return error_; }
    const std::string& display() const { return display_; }

    // Starts the target application; its standard input and output are pipes.
    bool startTarget(const std::string& path);
    pid_t targetPid() const { return targetPid_; }
    void tell(const std::string& line);
    // Lines the target printed since the last call.
    std::vector<std::string> readTarget();

    // Starts a helper process of the test; it is stopped with the desktop.
    pid_t spawn(const std::vector<std::string>& argv);
    void kill(pid_t pid);

private:
    bool waitForWindowManager();
    bool waitForBusName(const char* name);

    std::string folder_;
    std::string display_;
    std::string error_;
    std::vector<pid_t> started_;
    pid_t targetPid_ = -1;
    int targetIn_ = -1;
    int targetOut_ = -1;
    std::string pending_;
};

} // namespace orvane::testing
