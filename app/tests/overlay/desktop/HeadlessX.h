#pragma once

// A private X server (Xvfb) with the openbox window manager and a session
// bus of its own, for tests of real windows. Everything it writes stays in a
// temporary folder; every process is stopped by id when it is destroyed.
// Without its own bus, the first D-Bus client on the display would have
// libdbus launch a session bus that outlives the test.

#include <string>
#include <sys/types.h>

namespace orvane::overlay::testing {

class HeadlessX {
public:
    HeadlessX();
    ~HeadlessX();
    HeadlessX(const HeadlessX&) = delete;
    HeadlessX& operator=(const HeadlessX&) = delete;

    bool ready() const { return ready_; }
    const std::string& display() const { return display_; }
    const std::string& error() const { return error_; }

private:
    pid_t start(const std::string& program, const char* const* argv, int keepFd);
    void stop(pid_t& pid);

    std::string folder_;
    std::string display_;
    std::string error_;
    pid_t bus_ = -1;
    pid_t xvfb_ = -1;
    pid_t openbox_ = -1;
    bool ready_ = false;
};

} // namespace orvane::overlay::testing
