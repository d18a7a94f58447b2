/*
 * Starts a private dbus-daemon and the tray host as children of the headless desktop, reading what
 * each writes through a pipe. readLine splits incoming bytes into lines and returns the first line
 * that has a wanted prefix, keeping the rest in a buffer so later calls see the lines that follow.
 * The constructor waits for the daemon to print its address and exports it; startHost, which needs
 * that bus, waits for the host's "ready" line; the destructor stops the host before the bus.
 */
#include "TrayTestBus.h"

#include <QCoreApplication>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace orvane::menu::test {

namespace {

// Buffered lines are searched first and lines without the prefix are dropped; then events are
// processed and input is polled for up to 10 ms. Returns nullopt at the time limit, at end of file
// or on a read error. Example: pending "a\nunix:x\n" with prefix "unix:" drops "a" and returns
// "unix:x".
std::optional<std::string> readLine(
    int fd, std::string& pending, const std::string& prefix, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
        for (auto newline = pending.find('\n'); newline != std::string::npos; newline = pending.find('\n')) {
            std::string line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            if (line.rfind(prefix, 0) == 0)
                return line;
        }
        if (std::chrono::steady_clock::now() >= end)
            return std::nullopt;
        // Events are processed while waiting, when a Qt application exists, so the process's
        // event-driven work keeps running.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 10) > 0) {
            char buffer[512];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return std::nullopt;
            pending.append(buffer, static_cast<std::size_t>(n));
        }
    }
}

} // namespace

TrayTestBus::TrayTestBus(const orvane::test::HeadlessDesktop& desktop)
    : desktop_(desktop)
{
    // The daemon listens on a fresh socket in the desktop's folder, uses EXTERNAL authentication
    // and lets any peer own any name and send to any destination.
    const auto config = desktop.folder() / "session-bus.conf";
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\" "
                             "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:dir="
                          << desktop.folder().string()
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                             "<allow own=\"*\"/></policy></busconfig>\n";
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    bus_ = desktop.spawn(
        {"dbus-daemon", "--nofork", "--nopidfile", "--print-address=1", "--config-file=" + config.string()}, fds[1]);
    ::close(fds[1]);
    std::string pending;
    // The daemon prints its address on a line beginning with "unix:", which is exported so later
    // connections in this process use this bus.
    const auto line = readLine(fds[0], pending, "unix:", std::chrono::seconds(60));
    ::close(fds[0]);
    if (!line)
        throw std::runtime_error("the session bus did not start");
    address_ = *line;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

TrayTestBus::~TrayTestBus()
{
    // A value above zero marks a child that was started; -1 means it never was.
    if (host_ > 0)
        orvane::test::HeadlessDesktop::stop(host_);
    if (hostOut_ >= 0)
        ::close(hostOut_);
    if (bus_ > 0)
        orvane::test::HeadlessDesktop::stop(bus_);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

void TrayTestBus::startHost()
{
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    host_ = desktop_.spawn({ORVANE_TRAY_HOST}, fds[1]);
    ::close(fds[1]);
    // The read end stays open in hostOut_, with its buffer in pending_, so lines after "ready" can
    // be read later.
    hostOut_ = fds[0];
    if (!waitForHost("ready", std::chrono::seconds(60)))
        throw std::runtime_error("the tray host did not come up");
}

std::optional<std::string> TrayTestBus::waitForHost(const std::string& prefix, std::chrono::milliseconds limit)
{
    // pending_ is shared across calls, so lines read past a match remain for the next call.
    return readLine(hostOut_, pending_, prefix, limit);
}

} // namespace orvane::menu::test
