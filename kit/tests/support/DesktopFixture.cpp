/*
 * Builds one headless X desktop and one QApplication for the whole test binary through a global
 * gtest environment, with the monitor count requested during static initialisation. Tests reach
 * the desktop through desktop() and let Qt work with pump(). FocusTarget starts a separate program
 * on that desktop and reads the lines it prints through a pipe: first its window id, and later
 * reports the tests wait for by prefix.
 */
#include "kit/tests/support/DesktopFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace orvane::test {

namespace {

// Set only between the environment's SetUp and TearDown; desktop() dereferences it without a
// check.
HeadlessDesktop* theDesktop = nullptr;
QApplication* theApp = nullptr;

int& monitorsRequested()
{
    // One monitor unless a test binary asks for more before SetUp runs.
    static int monitors = 1;
    return monitors;
}

class DesktopEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // DISPLAY and the xcb platform are set before the QApplication is made, so Qt connects to
        // this server rather than to a Wayland session.
        theDesktop = new HeadlessDesktop(HeadlessDesktop::Options{.monitors = monitorsRequested()});
        ::setenv("DISPLAY", theDesktop->display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::unsetenv("WAYLAND_DISPLAY");
        // QApplication keeps references to argc and argv, so they must outlive it.
        static int argc = 1;
        static char name[] = "orvane_kit_desktop_tests";
        static char* argv[] = {name, nullptr};
        theApp = new QApplication(argc, argv);
    }
    void TearDown() override
    {
        // The application, with its X connection, goes before the server it is connected to.
        delete theApp;
        theApp = nullptr;
        delete theDesktop;
        theDesktop = nullptr;
    }
};

// Runs at static initialisation; gtest takes ownership of the environment.
[[maybe_unused]] auto* const registered = ::testing::AddGlobalTestEnvironment(new DesktopEnvironment);

} // namespace

bool requestMonitors(int count)
{
    monitorsRequested() = count;
    return true;
}

HeadlessDesktop& desktop()
{
    return *theDesktop;
}

void pump(std::chrono::milliseconds duration)
{
    // Handles events in short slices with 2 ms sleeps until the time is up; a zero duration does
    // nothing.
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ::usleep(2000);
    }
}

FocusTarget::FocusTarget()
{
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    pid_ = desktop().spawn({ORVANE_FOCUS_TARGET}, fds[1]);
    ::close(fds[1]);
    out_ = fds[0];
    auto ready = waitFor("ready ", std::chrono::seconds(60));
    if (!ready)
        throw std::runtime_error("the focus target did not come up");
    // The line is "ready " followed by the window id; stoul throws if no number follows.
    window_ = static_cast<std::uint32_t>(std::stoul(ready->substr(6)));
    // Qt knows it is active a moment before the window manager says so.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // A timeout here is not an error: the constructor returns and the tests' own checks find the
    // wrong active window.
    while (desktop().activeWindow() != window_ && std::chrono::steady_clock::now() < limit)
        pump(std::chrono::milliseconds(20));
}

FocusTarget::~FocusTarget()
{
    HeadlessDesktop::stop(pid_);
    if (out_ >= 0)
        ::close(out_);
}

std::optional<std::string> FocusTarget::nextLine(std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // A complete buffered line is returned before the deadline is checked, so lines already
        // read are never lost to a timeout.
        if (auto newline = buffer_.find('\n'); newline != std::string::npos) {
            std::string line = buffer_.substr(0, newline);
            buffer_.erase(0, newline + 1);
            return line;
        }
        if (std::chrono::steady_clock::now() >= end)
            return std::nullopt;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        pollfd pfd{out_, POLLIN, 0};
        // Waits at most 10 ms for output; a read of zero or an error means the pipe is closed, and
        // no line will come.
        if (::poll(&pfd, 1, 10) > 0) {
            char chunk[256];
            const ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n <= 0)
                return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }
}

std::optional<std::string> FocusTarget::waitFor(const std::string& prefix, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        // Each wait gets only the time left, so the whole search keeps to one limit.
        auto line
            = nextLine(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()));
        if (!line)
            return std::nullopt;
        // A prefix test; lines that don't match are read and dropped.
        if (line->rfind(prefix, 0) == 0)
            return line;
    }
    return std::nullopt;
}

} // namespace orvane::test
