#pragma once

// A program on a headless desktop that a test talks to one line at a time
// through its standard input and output (a target application that reports
// "ready", "focused …", the keys it saw). Stopped by process id, with what it
// started, when the object goes.

#include <string>
#include <sys/types.h>
#include <vector>

#include "kit/tests/support/HeadlessDesktop.h"

namespace orvane::test {

class PipedProcess {
public:
    // Throws std::runtime_error when the program cannot be started.
    PipedProcess(const HeadlessDesktop& desktop, const std::vector<std::string>& argv);
    ~PipedProcess();
    PipedProcess(const PipedProcess&) = delete;
    PipedProcess& operator=(const PipedProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Writes one line to the program's standard input.
    void tell(const std::string& line);
    // The whole lines the program printed since the last call; never waits.
    std::vector<std::string> readLines();

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string pending_;
};

} // namespace orvane::test
