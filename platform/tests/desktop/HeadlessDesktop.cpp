/*
 * Brings up a throwaway X session, one daemon after another: Xvfb, a session D-Bus, openbox, the
 * accessibility bus launcher and its registry. Each step sets the environment variables that later
 * children and the test's own clients inherit, and waits until its daemon answers before the next
 * one starts, so the order in start has to be kept. Every child is launched in a process group of
 * its own, and its pid is kept in started_. stop closes the target's pipes, stops the groups in
 * reverse order and removes the temporary folder. The target's output is gathered through a
 * non-blocking pipe and handed out as complete lines.
 */
#include "HeadlessDesktop.h"

#include <X11/Xlib.h>
#include <gio/gio.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/atspi/AtspiAccessibility.h"

namespace orvane::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Reads one line from a pipe within the time limit.
std::string readLine(int fd, double seconds)
{
    std::string line;
    const auto limit = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < limit) {
        pollfd p{fd, POLLIN, 0};
        // Poll in 50 ms slices so the time limit is checked between them; a timeout or interrupted
        // poll just loops.
        if (poll(&p, 1, 50) <= 0)
            continue;
        char c = 0;
        // One byte at a time, so nothing after the newline is taken from the pipe; end of file or
        // an error ends the wait with what was read so far.
        if (read(fd, &c, 1) != 1)
            break;
        if (c == '\n')
            return line;
        line += c;
    }
    // On timeout the partial line, often empty, is returned; callers treat an empty line as
    // failure.
    return line;
}

pid_t launch(const std::vector<std::string>& argv, int keepFd = -1, int stdinFd = -1, int stdoutFd = -1)
{
    std::vector<char*> args; // built before the fork: the child only calls what is safe there
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // A failed fork gives -1, which is returned like a pid; the parent always returns here.
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // A group of its own, so stopGroup can signal the child and everything it starts as -pid.
    setpgid(0, 0);
    // Pipes given for standard input or output are put in place before /dev/null fills the rest;
    // standard error always goes to /dev/null.
    if (stdinFd >= 0)
        dup2(stdinFd, STDIN_FILENO);
    if (stdoutFd >= 0)
        dup2(stdoutFd, STDOUT_FILENO);
    const int devnull = open("/dev/null", O_RDWR);
    if (stdoutFd < 0)
        dup2(devnull, STDOUT_FILENO);
    dup2(devnull, STDERR_FILENO);
    if (stdinFd < 0)
        dup2(devnull, STDIN_FILENO);
    // Close every other inherited descriptor, such as the parent's ends of the target's pipes, so
    // no child keeps them open; keepFd stays open so Xvfb and dbus-daemon can write to the
    // descriptor number they were given.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keepFd)
            close(fd);
    execvp(args[0], args.data());
    // Reached only when exec fails; _exit skips the atexit handlers and stdio buffers copied by
    // fork.
    _exit(127);
}

void stopGroup(pid_t pid)
{
    // A pid of 0 or below (a failed launch or an unset id) is skipped, since -pid would then
    // signal this process's own group or process 1.
    if (pid <= 0)
        return;
    ::kill(-pid, SIGTERM);
    // Up to 2 s for the leader to exit after SIGTERM, checked every 10 ms.
    const auto limit = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < limit) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            ::kill(-pid, SIGKILL); // whatever it started and left behind
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

HeadlessDesktop::~HeadlessDesktop()
{
    stop();
}

bool HeadlessDesktop::start()
{
    // mkdtemp fills in the X's in place, so pattern holds the folder's name afterwards.
    char pattern[] = "/tmp/orvane-desktop-XXXXXX";
    if (!mkdtemp(pattern)) {
        error_ = "no temporary folder";
        return false;
    }
    folder_ = pattern;
    for (const char* sub : {"config", "data", "state", "cache", "runtime"})
        std::filesystem::create_directories(folder_ + "/" + sub);
    // The runtime folder is owner-only, 0700, as XDG_RUNTIME_DIR requires.
    std::filesystem::permissions(folder_ + "/runtime", std::filesystem::perms::owner_all);
    // Set before any launch so every daemon and the test's own clients use the private folders.
    setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
    setenv("XDG_STATE_HOME", (folder_ + "/state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder_ + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder_ + "/runtime").c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("NO_AT_BRIDGE", "0", 1);

    // Xvfb picks a free display itself and writes its number to the descriptor given with
    // -displayfd; passing that descriptor as keepFd keeps it open in the child.
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    started_.push_back(launch(
        {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"},
        fds[1]));
    // The parent's write end is closed so a dying Xvfb ends readLine at end of file rather than at
    // the 10 s limit.
    close(fds[1]);
    const std::string number = readLine(fds[0], 10);
    close(fds[0]);
    if (number.empty()) {
        error_ = "Xvfb did not start";
        return false;
    }
    // A number such as "5" becomes the display ":5", set for every later client.
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);

    if (pipe(fds) != 0)
        return false;
    started_.push_back(launch(
        {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=" + std::to_string(fds[1])}, fds[1]));
    close(fds[1]);
    const std::string address = readLine(fds[0], 10);
    close(fds[0]);
    if (address.empty()) {
        error_ = "dbus-daemon did not start";
        return false;
    }
    // From here on, g_bus_get_sync and every later child reach the private session bus.
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

    started_.push_back(launch({"openbox", "--sm-disable"}));
    if (!waitForWindowManager()) {
        error_ = "openbox did not start";
        return false;
    }
    started_.push_back(launch({"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"}));
    // The registry starts only once the bus launcher owns org.a11y.Bus on the session bus.
    if (!waitForBusName("org.a11y.Bus")) {
        error_ = "the accessibility bus did not start";
        return false;
    }
    started_.push_back(launch({"/usr/libexec/at-spi2-registryd"}));
    // Switching accessibility on is confirmed by reading the setting back.
    if (!AtspiAccessibility::switchOnForSession() || !AtspiAccessibility::isOnForSession()) {
        error_ = "accessibility could not be switched on";
        return false;
    }
    return true;
}

bool HeadlessDesktop::waitForWindowManager()
{
    Display* d = XOpenDisplay(display_.c_str());
    if (!d)
        return false;
    // A window manager sets _NET_SUPPORTING_WM_CHECK on the root window; the property holding a
    // value means openbox is up.
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    bool found = false;
    // Up to 500 tries 10 ms apart, about 5 s plus the time of the calls themselves.
    for (int i = 0; i < 500 && !found; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(
                d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data)
                == Success
            && data) {
            found = count > 0;
            XFree(data);
        }
        if (!found)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    XCloseDisplay(d);
    return found;
}

bool HeadlessDesktop::waitForBusName(const char* name)
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    g_clear_error(&error);
    if (!bus)
        return false;
    bool found = false;
    // Up to 500 NameHasOwner calls 10 ms apart, each allowed 1 s; a failed call counts as not yet
    // owned.
    for (int i = 0; i < 500 && !found; ++i) {
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"),
            G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error);
        g_clear_error(&error);
        if (reply) {
            gboolean has = FALSE;
            g_variant_get(reply, "(b)", &has);
            g_variant_unref(reply);
            found = has;
        }
        if (!found)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    g_object_unref(bus);
    return found;
}

bool HeadlessDesktop::startTarget(const std::string& path)
{
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        return false;
    // Set in this process before the launch so the target inherits them: the xcb platform plugin
    // and accessibility always on.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    // The child reads in[0] and writes out[1]; the parent keeps the other two ends.
    targetPid_ = launch({path}, -1, in[0], out[1]);
    close(in[0]);
    close(out[1]);
    targetIn_ = in[1];
    targetOut_ = out[0];
    // Non-blocking, so readTarget's read loop ends as soon as nothing more is waiting.
    fcntl(targetOut_, F_SETFL, fcntl(targetOut_, F_GETFL) | O_NONBLOCK);
    // Added to started_ even when the launch failed; stopGroup skips a pid of -1.
    started_.push_back(targetPid_);
    return targetPid_ > 0;
}

void HeadlessDesktop::tell(const std::string& line)
{
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t written = write(targetIn_, text.data(), text.size());
}

std::vector<std::string> HeadlessDesktop::readTarget()
{
    char buffer[4096];
    ssize_t n = 0;
    // Drain everything available; the loop ends on -1 (nothing waiting) or on 0 (the target closed
    // its output).
    while ((n = read(targetOut_, buffer, sizeof buffer)) > 0)
        pending_.append(buffer, static_cast<std::size_t>(n));
    std::vector<std::string> lines;
    std::size_t at = 0;
    // Only complete lines are returned, and a trailing partial line waits in pending_ for the next
    // call: "ready\nfoc" yields {"ready"} and keeps "foc".
    while ((at = pending_.find('\n')) != std::string::npos) {
        lines.push_back(pending_.substr(0, at));
        pending_.erase(0, at + 1);
    }
    return lines;
}

pid_t HeadlessDesktop::spawn(const std::vector<std::string>& argv)
{
    const pid_t pid = launch(argv);
    started_.push_back(pid);
    return pid;
}

void HeadlessDesktop::kill(pid_t pid)
{
    stopGroup(pid);
    // Removed so stop does not signal the pid again after it may have been reused.
    std::erase(started_, pid);
}

void HeadlessDesktop::stop()
{
    // Closing the target's input first gives it end of file on standard input, which the target
    // takes as quit.
    if (targetIn_ >= 0)
        close(targetIn_);
    if (targetOut_ >= 0)
        close(targetOut_);
    targetIn_ = targetOut_ = -1;
    // Stopped in the reverse order of starting: the target and helpers go first, Xvfb last.
    for (auto it = started_.rbegin(); it != started_.rend(); ++it)
        stopGroup(*it);
    started_.clear();
    // Errors of the removal are ignored; clearing the fields lets stop run a second time, as the
    // destructor does.
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        folder_.clear();
    }
}

} // namespace orvane::testing
