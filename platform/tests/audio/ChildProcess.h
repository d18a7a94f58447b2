#pragma once

// Programs a real-desktop test starts (a sound server, a bus daemon, a fake
// player, pactl): started without a shell, optionally with their standard
// output in a pipe, and stopped by process id when the object goes away (or
// by the system when the test process dies first).

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane::test {

class ChildProcess {
public:
    // `argv[0]` is looked up on PATH. Standard error goes to /dev/null unless
    // `keepStderr`. `input`, when not empty, is the child's whole standard
    // input (a password for a daemon that reads one); else it reads /dev/null.
    explicit ChildProcess(const std::vector<std::string>& argv, bool pipeStdout = false, bool keepStderr = false,
        const std::string& input = {})
    {
        int out[2] = {-1, -1};
        if (pipeStdout && ::pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        int in[2] = {-1, -1};
        if (!input.empty() && ::pipe2(in, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls from here to exec. The child ends
            // with the test even when the test dies without cleaning up.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit(127);
            int null = ::open("/dev/null", O_RDWR);
            ::dup2(input.empty() ? null : in[0], 0);
            ::dup2(pipeStdout ? out[1] : null, 1);
            if (!keepStderr)
                ::dup2(null, 2);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        if (pipeStdout) {
            ::close(out[1]);
            out_ = out[0];
        }
        if (!input.empty()) {
            ::close(in[0]);
            [[maybe_unused]] const ssize_t written = ::write(in[1], input.data(), input.size());
            ::close(in[1]);
        }
        if (pid_ < 0)
            throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(errno));
    }
    ~ChildProcess()
    {
        stop();
        if (out_ >= 0)
            ::close(out_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // One line of the child's standard output, without its end; none when
    // the child closed it or nothing came within `seconds`.
    std::optional<std::string> readLine(double seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        std::string line;
        for (;;) {
            auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char c;
            if (::read(out_, &c, 1) != 1)
                return std::nullopt;
            if (c == '\n')
                return line;
            line += c;
        }
    }
    // Everything the child writes until it closes its output.
    std::string readAll()
    {
        std::string all;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(out_, buffer, sizeof buffer)) > 0)
            all.append(buffer, static_cast<std::size_t>(n));
        return all;
    }
    // Waits for the child to end by itself; its exit status, or none when it
    // is still running after `seconds`.
    std::optional<int> wait(double seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (pid_ > 0) {
            int status = 0;
            pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = -1;
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() > deadline)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return status_;
    }
    // SIGTERM, then SIGKILL after a second; reaps the child.
    void stop()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        if (!wait(1.0)) {
            ::kill(pid_, SIGKILL);
            wait(5.0);
        }
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int status_ = -1;
};

// Runs a program to its end and gives its standard output (empty when it failed).
inline std::string runProgram(const std::vector<std::string>& argv, int* exitStatus = nullptr)
{
    ChildProcess child(argv, true);
    std::string out = child.readAll();
    auto status = child.wait(10);
    if (exitStatus)
        *exitStatus = status.value_or(-1);
    return status == 0 ? out : std::string();
}

// Polls `ready` every 10 ms until it is true or `seconds` passed.
template <typename Ready>
bool waitUntil(double seconds, Ready ready)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace orvane::test
