/*
 * Starts a private desktop for window tests: a temporary home with XDG folders, then a dbus-daemon
 * session bus, an Xvfb server and openbox. Each of these is a child started by start(), and the
 * destructor stops them in reverse order. The order in the constructor matters: environment
 * variables are set before each child starts so it inherits them, and the bus and DISPLAY come
 * before openbox. A failing step writes error_ and returns with ready_ still false; the destructor
 * still stops whatever was started and removes the folder.
 */
#include "HeadlessX.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane::overlay::testing {

namespace {

bool windowManagerRunning(Display* d)
{
    // With True, XInternAtom returns None when no client has created the name, so no window
    // manager has announced itself yet.
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // One window id is read from the root. The result counts as found only when the call succeeds
    // and exactly one item comes back.
    bool found = XGetWindowProperty(
                     d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data)
            == Success
        && count == 1;
    if (data)
        XFree(data);
    return found;
}

// Whether openbox frames new windows yet. It names its check window before
// it handles map requests, and a window asked to be mapped in between stays
// unmapped for good (seen on a busy machine): a window of our own is mapped,
// and mapped again each second, until it is framed.
bool framesNewWindows(Display* d, std::chrono::steady_clock::time_point deadline)
{
    const Window root = DefaultRootWindow(d);
    const Window probe = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
    bool framed = false;
    auto mapAgain = std::chrono::steady_clock::now();
    while (!framed && std::chrono::steady_clock::now() < deadline) {
        if (std::chrono::steady_clock::now() >= mapAgain) {
            XMapWindow(d, probe);
            XFlush(d);
            mapAgain = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Window treeRoot = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        // The probe counts as framed once its parent is no longer the root, meaning the window
        // manager has reparented it into a frame.
        framed = XQueryTree(d, probe, &treeRoot, &parent, &children, &count) && parent != root;
        if (children)
            XFree(children);
    }
    // XSync waits until the server has destroyed the probe before the caller closes the display.
    XDestroyWindow(d, probe);
    XSync(d, False);
    return framed;
}

// The first line a child writes into `fd`, waiting up to a minute; empty if
// none came. Closes `fd`.
std::string firstLine(int fd)
{
    std::string line;
    pollfd wait{fd, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        // Polls in 100 ms slices against the deadline and reads one byte at a time, so nothing
        // after the newline is consumed. End of file or a read error stops the loop with what was
        // read so far.
        if (poll(&wait, 1, 100) > 0) {
            char c = 0;
            if (read(fd, &c, 1) != 1 || c == '\n')
                break;
            line += c;
        }
    }
    close(fd);
    return line;
}

} // namespace

HeadlessX::HeadlessX()
{
    // mkdtemp rewrites the XXXXXX in place, so pattern then holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-x-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        error_ = "no temporary folder";
        return;
    }
    folder_ = pattern;
    for (const char* name : {"config", "cache", "data", "state", "runtime"})
        std::filesystem::create_directories(folder_ + "/" + name);
    // The runtime folder is made owner-only, as the XDG base directory rules require.
    std::filesystem::permissions(folder_ + "/runtime", std::filesystem::perms::owner_all);
    setenv("HOME", folder_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder_ + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
    setenv("XDG_STATE_HOME", (folder_ + "/state").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder_ + "/runtime").c_str(), 1);

    int busPipe[2];
    if (pipe(busPipe) != 0) {
        error_ = "no pipe";
        return;
    }
    // dbus-daemon prints its address to this descriptor, which start() keeps open in the child.
    const std::string printAddress = "--print-address=" + std::to_string(busPipe[1]);
    const char* bus[] = {"dbus-daemon", "--session", "--nofork", "--nopidfile", printAddress.c_str(), nullptr};
    bus_ = start("dbus-daemon", bus, busPipe[1]);
    // The parent closes its copy of the write end. If the daemon dies without printing, firstLine
    // then sees end of file instead of waiting out the minute.
    close(busPipe[1]);
    const std::string address = firstLine(busPipe[0]);
    if (address.empty()) {
        error_ = "dbus-daemon did not start";
        return;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "no pipe";
        return;
    }
    std::string fd = std::to_string(fds[1]);
    // -displayfd makes Xvfb choose a free display number and write it to the descriptor. -noreset
    // keeps the server from resetting when its last client disconnects.
    const char* xvfb[]
        = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset", nullptr};
    xvfb_ = start("Xvfb", xvfb, fds[1]);
    close(fds[1]);
    const std::string number = firstLine(fds[0]);
    if (number.empty()) {
        error_ = "Xvfb did not start";
        return;
    }
    // A line such as "1" becomes ":1".
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);

    const char* openbox[] = {"openbox", "--sm-disable", nullptr};
    // keepFd -1 closes every inherited descriptor from 3 up.
    openbox_ = start("openbox", openbox, -1);
    Display* d = XOpenDisplay(display_.c_str());
    if (!d) {
        error_ = "cannot open " + display_;
        return;
    }
    // One 60-second deadline is shared by the wait for the window manager and the framing probe.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!windowManagerRunning(d) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ready_ = windowManagerRunning(d) && framesNewWindows(d, deadline);
    if (!ready_)
        error_ = "openbox did not start";
    XCloseDisplay(d);
}

HeadlessX::~HeadlessX()
{
    // Reverse of the start order; a pid of -1 left by a failed start is skipped.
    stop(openbox_);
    stop(xvfb_);
    stop(bus_);
    if (!folder_.empty())
        std::filesystem::remove_all(folder_);
}

pid_t HeadlessX::start(const std::string& program, const char* const* argv, int keepFd)
{
    // In the child, stdio goes to /dev/null and descriptors 3–255 other than keepFd are closed.
    // Exit code 127 marks a failed exec. A failed fork returns -1, which stop() ignores.
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        for (int fd = 3; fd < 256; ++fd)
            if (fd != keepFd)
                close(fd);
        execvp(program.c_str(), const_cast<char* const*>(argv));
        _exit(127);
    }
    return pid;
}

void HeadlessX::stop(pid_t& pid)
{
    if (pid <= 0)
        return;
    // After SIGTERM, waits up to 100 × 20 ms = 2 s, then sends SIGKILL and waits. The pid is reset
    // to -1, so a second stop does nothing.
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

} // namespace orvane::overlay::testing
