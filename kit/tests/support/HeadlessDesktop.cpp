/*
 * Builds a private X11 session out of child processes and tears it down again: a temporary home
 * folder, Xvfb on a display number it picks itself, optional RandR monitors, openbox, and a
 * private D-Bus session with the accessibility services. The constructor starts these parts in
 * that order and waits for each one, either for a report through a pipe or by polling until it
 * answers. Every process id goes into started_, and stopAll ends them in reverse order and deletes
 * the folder. Each child gets its environment from environment(), which reflects display_ and
 * sessionBus_ as they stand when it is called, so later parts see the earlier ones. The window
 * queries open a short-lived xcb connection for each call.
 */
#include "kit/tests/support/HeadlessDesktop.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

// The process's own environment, declared as POSIX asks; environment() copies each child's
// environment from it.
extern char** environ;

namespace orvane::test {

namespace {

// The parent folder is created first because mkdtemp fails when a parent is missing;
// ORVANE_TEST_TMP is used only when it is set and non-empty.
std::filesystem::path makeFolder()
{
    std::filesystem::path base;
    if (const char* root = std::getenv("ORVANE_TEST_TMP"); root && *root)
        base = root;
    else
        base = std::filesystem::temp_directory_path();
    std::filesystem::create_directories(base);
    std::string pattern = (base / "orvane-desktop-XXXXXX").string();
    // mkdtemp rewrites the six X characters inside the buffer, so afterwards pattern holds the
    // name of the folder it created.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed in " + base.string());
    return pattern;
}

// `fd3`, when not -1, becomes descriptor 3 of the program (where Xvfb and
// dbus-daemon are told to write what they report).
pid_t spawnWith(
    const std::vector<std::string>& argv, const std::vector<std::string>& env, int stdoutFd, int stdinFd, int fd3 = -1)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The pipes handed in are opened with O_CLOEXEC, and a duplicate made with dup2 does not carry
    // that flag, so only the copies on descriptors 3, 1 and 0 survive the exec.
    if (fd3 >= 0)
        posix_spawn_file_actions_adddup2(&actions, fd3, 3);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    if (stdinFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO);
    // A process group of its own: stop() ends what it starts with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // With pgroup 0 the child's group id becomes its own pid, which is what lets stop() signal
    // -pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    // The pointer vectors borrow from argv and env, which outlive the call; both end with the null
    // entry that exec needs.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp looks argv[0] up on PATH and reports failure through its return value, not
    // through errno.
    const int rc = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0)
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
    return pid;
}

// One line from a pipe (without its end), within the time limit.
std::string readLine(int fd, std::chrono::seconds limit)
{
    std::string text;
    pollfd pfd{fd, POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + limit;
    // Polls in 100 ms steps until a newline arrives, the limit passes, or read reports end of file
    // or an error; a child that exits before writing ends the wait early once every write end is
    // closed.
    while (std::chrono::steady_clock::now() < end && text.find('\n') == std::string::npos) {
        if (::poll(&pfd, 1, 100) > 0) {
            char buffer[256];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    // Anything after the first newline is dropped, and without a newline the whole text is kept;
    // an empty result means nothing came in time.
    text = text.substr(0, text.find('\n'));
    while (!text.empty() && text.back() == '\r')
        text.pop_back();
    return text;
}

// True once some client has set _NET_SUPPORTING_WM_CHECK on the root to one window. only_if_exists
// is 1, so the atom stays NONE until a client has created it, and 4 bytes is one 32-bit window id.
bool windowManagerIsUp(const std::string& display)
{
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    // xcb_connect returns a connection object even when it fails, and that object still has to be
    // disconnected.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    bool up = false;
    if (atom && atom->atom != XCB_ATOM_NONE) {
        auto* reply
            = xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        up = reply && xcb_get_property_value_length(reply) == 4;
        std::free(reply);
    }
    std::free(atom);
    xcb_disconnect(c);
    return up;
}

// Whether openbox frames new windows yet. It names its check window before
// it handles map requests, and a window asked to be mapped in between stays
// unmapped for good (seen on a busy machine): a window of our own is mapped,
// and mapped again each second, until it is framed.
bool framesNewWindows(const std::string& display, std::chrono::steady_clock::time_point limit)
{
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        XCB_COPY_FROM_PARENT, 0, nullptr);
    bool framed = false;
    auto mapAgain = std::chrono::steady_clock::now();
    // Every 20 ms checks whether the probe has been reparented into a frame, which shows as a
    // parent other than the root; the map request is repeated each second until then or until
    // limit passes.
    while (!framed && std::chrono::steady_clock::now() < limit) {
        if (std::chrono::steady_clock::now() >= mapAgain) {
            xcb_map_window(c, probe);
            xcb_flush(c);
            mapAgain = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, probe), nullptr);
        framed = tree && tree->parent != root;
        std::free(tree);
    }
    // The probe is destroyed whatever the outcome, so it leaves no window behind on the desktop
    // the tests use.
    xcb_destroy_window(c, probe);
    xcb_disconnect(c);
    return framed;
}

} // namespace

HeadlessDesktop::HeadlessDesktop(bool windowManager)
    : HeadlessDesktop(Options{.windowManager = windowManager})
{
}

HeadlessDesktop::HeadlessDesktop(Options options)
    : folder_(makeFolder())
{
    // The XDG folders exist before any child starts, because environment() points every child at
    // them.
    for (const char* sub : {"config", "cache", "data", "state"})
        std::filesystem::create_directories(folder_ / sub);
    try {
        // Xvfb comes first because every later step connects to display_.
        startXvfb(options.monitors);
        if (options.monitors > 1)
            splitIntoMonitors(options.monitors);
        if (options.windowManager)
            startWindowManager();
        if (options.accessibilityBus)
            startAccessibilityBus();
    } catch (...) {
        // A constructor that throws runs no destructor, so this catch stops what was already
        // started and removes the folder before passing the error on.
        stopAll();
        throw;
    }
}

HeadlessDesktop::~HeadlessDesktop()
{
    stopAll();
}

void HeadlessDesktop::stopAll()
{
    // Reverse order ends the later parts before the earlier ones they were started against, and
    // Xvfb last.
    for (auto pid = started_.rbegin(); pid != started_.rend(); ++pid)
        stop(*pid);
    started_.clear();
    // Errors while deleting the folder are ignored, so cleanup in a failed constructor or in the
    // destructor does not throw.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void HeadlessDesktop::startXvfb(int monitors)
{
    // Example: 2 monitors give "2560x800x24"; 0 or fewer are treated as one.
    const std::string screen
        = std::to_string(monitorWidth * std::max(monitors, 1)) + "x" + std::to_string(monitorHeight) + "x24";
    int fds[2];
    // With O_CLOEXEC the pipe stays out of other children, and spawnWith puts only the write end
    // onto Xvfb's descriptor 3.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // The display number comes on descriptor 3 of Xvfb.
    try {
        started_.push_back(
            spawnWith({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
                environment(), -1, -1, fds[1]));
    } catch (...) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw;
    }
    ::close(fds[1]);
    // The parent's copy of the write end is closed first, so if Xvfb exits without reporting,
    // readLine sees end of file instead of waiting the full 60 s.
    const std::string number = readLine(fds[0], std::chrono::seconds(60));
    ::close(fds[0]);
    if (number.empty())
        throw std::runtime_error("Xvfb did not report a display");
    // Xvfb writes the bare number, for example 99, which becomes ":99".
    display_ = ":" + number;
}

void HeadlessDesktop::splitIntoMonitors(int monitors)
{
    // Xvfb's one output ("screen") goes to the first monitor; the others
    // have none. Physical sizes at 96 dpi.
    const std::string size = std::to_string(monitorWidth) + "/" + std::to_string(monitorWidth * 254 / 960) + "x"
        + std::to_string(monitorHeight) + "/" + std::to_string(monitorHeight * 254 / 960);
    // The integer division truncates: with 1280x800 the size is "1280/338x800/211", placed at +0+0
    // for the first monitor and +1280+0 for the second.
    for (int i = 0; i < monitors; ++i) {
        const std::string name = "orvane-" + std::to_string(i);
        const std::string geometry = size + "+" + std::to_string(i * monitorWidth) + "+0";
        // run() waits for xrandr, so each monitor exists before the next one is made, and a
        // nonzero exit aborts construction.
        if (run({"xrandr", "--setmonitor", name, geometry, i == 0 ? "screen" : "none"}) != 0)
            throw std::runtime_error("xrandr could not make monitor " + name);
    }
}

void HeadlessDesktop::startWindowManager()
{
    started_.push_back(spawn({"openbox", "--sm-disable"}));
    // One 60 s limit covers both waits below.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!windowManagerIsUp(display_)) {
        if (std::chrono::steady_clock::now() > limit)
            throw std::runtime_error("openbox did not come up");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!framesNewWindows(display_, limit))
        throw std::runtime_error("openbox frames no window");
}

void HeadlessDesktop::startAccessibilityBus()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    try {
        // --print-address=3 makes the daemon write its address on descriptor 3, which is wired to
        // the pipe the same way as for Xvfb.
        started_.push_back(spawnWith({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3"},
            environment(), -1, -1, fds[1]));
    } catch (...) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw;
    }
    ::close(fds[1]);
    // Set before the launcher starts, so from here on environment() gives children the private bus
    // address and the in-memory settings backend.
    sessionBus_ = readLine(fds[0], std::chrono::seconds(60));
    ::close(fds[0]);
    if (sessionBus_.empty())
        throw std::runtime_error("dbus-daemon did not report its address");
    started_.push_back(spawn({"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"}));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Loops until some process owns org.a11y.Bus on the private bus, that is until dbus-send exits
    // with 0; each try runs a whole child process.
    while (run({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
               "org.freedesktop.DBus.GetNameOwner", "string:org.a11y.Bus"})
        != 0) {
        if (std::chrono::steady_clock::now() > limit)
            throw std::runtime_error("the accessibility bus did not come up");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The registry starts only after the accessibility bus has an owner.
    started_.push_back(spawn({"/usr/libexec/at-spi2-registryd"}));
}

void HeadlessDesktop::exportEnvironment() const
{
    ::setenv("DISPLAY", display_.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    // Without a private bus, this process keeps whatever session bus address it already had.
    if (!sessionBus_.empty())
        ::setenv("DBUS_SESSION_BUS_ADDRESS", sessionBus_.c_str(), 1);
    // Only the XDG_ and GSETTINGS_BACKEND entries are taken from environment(), so HOME in this
    // process stays as it was.
    for (const auto& entry : environment())
        if (entry.rfind("XDG_", 0) == 0 || entry.rfind("GSETTINGS_BACKEND=", 0) == 0) {
            // Each matching entry was built or passed through with an '=', so equals is never
            // npos.
            const auto equals = entry.find('=');
            ::setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
        }
}

std::vector<std::string> HeadlessDesktop::environment() const
{
    std::vector<std::string> env;
    // The session bus address and the settings backend are dropped only when a private bus exists;
    // without one, the inherited values pass through to the child.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("XDG_", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0
            || entry.rfind("HOME=", 0) == 0
            || (!sessionBus_.empty()
                && (entry.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0 || entry.rfind("GSETTINGS_BACKEND=", 0) == 0)))
            continue;
        env.push_back(entry);
    }
    // display_ is empty until startXvfb has read the number, so Xvfb itself starts with no
    // DISPLAY.
    if (!display_.empty())
        env.push_back("DISPLAY=" + display_);
    if (!sessionBus_.empty()) {
        env.push_back("DBUS_SESSION_BUS_ADDRESS=" + sessionBus_);
        // Settings that the accessibility bus launcher reads stay in memory.
        env.push_back("GSETTINGS_BACKEND=memory");
    }
    // HOME and every XDG folder point into the private folder, so children read and write no
    // configuration outside it.
    env.push_back("HOME=" + folder_.string());
    env.push_back("XDG_CONFIG_HOME=" + (folder_ / "config").string());
    env.push_back("XDG_CACHE_HOME=" + (folder_ / "cache").string());
    env.push_back("XDG_DATA_HOME=" + (folder_ / "data").string());
    env.push_back("XDG_STATE_HOME=" + (folder_ / "state").string());
    env.push_back("XDG_RUNTIME_DIR=" + folder_.string());
    return env;
}

pid_t HeadlessDesktop::spawn(const std::vector<std::string>& argv, int stdoutFd, int stdinFd) const
{
    return spawnWith(argv, environment(), stdoutFd, stdinFd);
}

int HeadlessDesktop::run(const std::vector<std::string>& argv) const
{
    const pid_t pid = spawn(argv);
    int status = 0;
    // waitpid is retried when a signal interrupts it; a child ended by a signal gives -1.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void HeadlessDesktop::stop(pid_t pid, int graceMs)
{
    // A pid of 0 or below is skipped, because kill with 0 or -1 would reach the caller's own group
    // or every process it may signal.
    if (pid <= 0)
        return;
    // The process's group when it leads one (everything spawn() starts does),
    // else the process alone.
    auto signal = [pid](int number) {
        // kill(-pid) fails when no group has that id, for example for a process that does not lead
        // its own group, and then the process alone is signalled.
        if (::kill(-pid, number) != 0)
            ::kill(pid, number);
    };
    signal(SIGTERM);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    while (std::chrono::steady_clock::now() < limit) {
        // Reaping with WNOHANG every 10 ms lets a prompt exit return early instead of waiting out
        // graceMs.
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            ::kill(-pid, SIGKILL); // what it started and left behind
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Once graceMs has passed, SIGKILL is sent and the blocking waitpid reaps the process, so no
    // zombie remains.
    signal(SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

namespace {

// Holds one xcb connection and the screen's root for the length of one query; the connection is
// closed in the destructor, and copying is deleted.
struct Connection {
    explicit Connection(const std::string& display)
        : c(xcb_connect(display.c_str(), nullptr))
    {
        if (xcb_connection_has_error(c))
            throw std::runtime_error("cannot connect to " + display);
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    }
    ~Connection() { xcb_disconnect(c); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    xcb_atom_t atom(const std::string& name) const
    {
        // only_if_exists is 0, so a name the server has never seen is created instead of coming
        // back as NONE.
        auto* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }
    std::string atomName(xcb_atom_t a) const
    {
        auto* reply = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, a), nullptr);
        std::string name;
        if (reply)
            name.assign(xcb_get_atom_name_name(reply), static_cast<std::size_t>(xcb_get_atom_name_name_length(reply)));
        std::free(reply);
        return name;
    }
    std::vector<std::uint32_t> values(xcb_window_t window, const std::string& property, xcb_atom_t type) const
    {
        // The length argument is counted in 32-bit units, so up to 1024 values are read; a missing
        // property, or one of another type or format, gives an empty vector.
        auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom(property), type, 0, 1024), nullptr);
        std::vector<std::uint32_t> out;
        if (reply && reply->format == 32 && reply->type == type) {
            const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            // Here the value length is in bytes, so dividing by 4 gives the number of 32-bit
            // items.
            out.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return out;
    }

    xcb_connection_t* c;
    xcb_window_t root = 0;
};

} // namespace

std::uint32_t HeadlessDesktop::activeWindow() const
{
    Connection x(display_);
    auto v = x.values(x.root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    return v.empty() ? 0 : v.front();
}

std::uint32_t HeadlessDesktop::inputFocus() const
{
    Connection x(display_);
    auto* reply = xcb_get_input_focus_reply(x.c, xcb_get_input_focus(x.c), nullptr);
    const std::uint32_t focus = reply ? reply->focus : 0;
    std::free(reply);
    return focus;
}

std::vector<std::string> HeadlessDesktop::windowStates(std::uint32_t window) const
{
    Connection x(display_);
    std::vector<std::string> names;
    // Each state atom is turned back into its name with one more round trip to the server.
    for (auto a : x.values(window, "_NET_WM_STATE", XCB_ATOM_ATOM))
        names.push_back(x.atomName(a));
    return names;
}

std::optional<std::uint32_t> HeadlessDesktop::windowDesktop(std::uint32_t window) const
{
    Connection x(display_);
    auto v = x.values(window, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL);
    if (v.empty())
        return std::nullopt;
    return v.front();
}

bool HeadlessDesktop::pointerIn(std::uint32_t window) const
{
    Connection x(display_);
    // Down from the root, one child under the pointer at a time.
    xcb_window_t under = x.root;
    // query_pointer's child is the child of under that contains the pointer, or NONE when there is
    // none; the walk stops at NONE or after 32 levels, and a window equal to the root matches at
    // once.
    for (int depth = 0; under != XCB_WINDOW_NONE && depth < 32; ++depth) {
        if (under == window)
            return true;
        auto* reply = xcb_query_pointer_reply(x.c, xcb_query_pointer(x.c, under), nullptr);
        under = reply ? reply->child : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
    }
    return false;
}

} // namespace orvane::test
