#include "kit/tests/support/HeadlessDesktop.h"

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

extern char** environ;

namespace orvane::test {

namespace {

std::filesystem::path makeFolder()
{
    std::filesystem::path base;
    if (const char* root = std::getenv("ORVANE_TEST_TMP"); root && *root)
        base = root;
    else
        base = std::filesystem::temp_directory_path();
    std::filesystem::create_directories(base);
    std::string pattern = (base / "orvane-desktop-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed in " + base.string());
    return pattern;
}

pid_t spawnWith(const std::vector<std::string>& argv, const std::vector<std::string>& env, int stdoutFd, int keepFd)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    (void)keepFd;
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
    return pid;
}

bool windowManagerIsUp(const std::string& display)
{
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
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

} // namespace

HeadlessDesktop::HeadlessDesktop(bool windowManager)
    : folder_(makeFolder())
{
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    try {
        xvfb_ = spawnWith({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24", "-nolisten",
                              "tcp", "-noreset"},
            environment(), -1, fds[1]);
    } catch (...) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw;
    }
    ::close(fds[1]);
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < limit) {
        if (::poll(&pfd, 1, 100) > 0) {
            char buffer[16];
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            number.append(buffer, static_cast<std::size_t>(n));
            if (number.find('\n') != std::string::npos)
                break;
        }
    }
    ::close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r'))
        number.pop_back();
    if (number.empty()) {
        stop(xvfb_);
        throw std::runtime_error("Xvfb did not report a display");
    }
    display_ = ":" + number;
    if (!windowManager)
        return;
    windowManager_ = spawn({"openbox", "--sm-disable"});
    const auto wmLimit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!windowManagerIsUp(display_)) {
        if (std::chrono::steady_clock::now() > wmLimit) {
            stop(windowManager_);
            stop(xvfb_);
            throw std::runtime_error("openbox did not come up");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

HeadlessDesktop::~HeadlessDesktop()
{
    if (windowManager_ > 0)
        stop(windowManager_);
    if (xvfb_ > 0)
        stop(xvfb_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::string> HeadlessDesktop::environment() const
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("XDG_", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0
            || entry.rfind("HOME=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    if (!display_.empty())
        env.push_back("DISPLAY=" + display_);
    env.push_back("HOME=" + folder_.string());
    env.push_back("XDG_CONFIG_HOME=" + (folder_ / "config").string());
    env.push_back("XDG_CACHE_HOME=" + (folder_ / "cache").string());
    env.push_back("XDG_DATA_HOME=" + (folder_ / "data").string());
    env.push_back("XDG_STATE_HOME=" + (folder_ / "state").string());
    env.push_back("XDG_RUNTIME_DIR=" + folder_.string());
    return env;
}

pid_t HeadlessDesktop::spawn(const std::vector<std::string>& argv, int stdoutFd) const
{
    return spawnWith(argv, environment(), stdoutFd, -1);
}

int HeadlessDesktop::run(const std::vector<std::string>& argv) const
{
    const pid_t pid = spawn(argv);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void HeadlessDesktop::stop(pid_t pid, int graceMs)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    while (std::chrono::steady_clock::now() < limit) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

namespace {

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
        auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom(property), type, 0, 1024), nullptr);
        std::vector<std::uint32_t> out;
        if (reply && reply->format == 32 && reply->type == type) {
            const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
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

} // namespace orvane::test
