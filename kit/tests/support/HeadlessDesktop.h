#pragma once

// A private X11 desktop for one test binary: Xvfb on a display it picks
// itself, with openbox as the window manager (so that the active window and
// the focus can be asked), its files in a temporary folder; on request also a
// private D-Bus session bus with the accessibility bus on it. Started by the
// constructor, which waits until each part is up; stopped by process id in
// the destructor (each process in a process group of its own, so that what a
// daemon starts goes with it). Nothing of the developer's own desktop is
// touched. Used by the kit's, the platform's and the application's desktop
// tests and by the desktop benchmarks.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orvane::test {

class HeadlessDesktop {
public:
    struct Options {
        bool windowManager = true;
        // A session bus of its own (dbus-daemon) with the accessibility bus
        // launcher and registry on it.
        bool accessibilityBus = false;
        // Monitors side by side, left to right, each monitorWidth x
        // monitorHeight: RandR monitors over one wider screen, which is how
        // a desktop with several displays shows them to its applications.
        int monitors = 1;
    };
    static constexpr int monitorWidth = 1280;
    static constexpr int monitorHeight = 800;

    // Throws std::runtime_error when Xvfb or openbox does not come up.
    explicit HeadlessDesktop(bool windowManager = true);
    // Throws std::runtime_error when a requested part does not come up.
    explicit HeadlessDesktop(Options options);
    ~HeadlessDesktop();
    HeadlessDesktop(const HeadlessDesktop&) = delete;
    HeadlessDesktop& operator=(const HeadlessDesktop&) = delete;

    // ":<n>", for DISPLAY.
    const std::string& display() const { return display_; }
    const std::filesystem::path& folder() const { return folder_; }
    // The private session bus's address; empty without one.
    const std::string& sessionBus() const { return sessionBus_; }

    // Points this process at the desktop: DISPLAY, the session bus (when
    // there is one), the private XDG folders; WAYLAND_DISPLAY is removed.
    // For tests whose own process talks to the desktop's services.
    void exportEnvironment() const;

    // Starts a program on this display (DISPLAY, HOME, the session bus and
    // the private XDG folders set) and returns its process id; `stdoutFd` and
    // `stdinFd`, when not -1, become its standard output and input.
    pid_t spawn(const std::vector<std::string>& argv, int stdoutFd = -1, int stdinFd = -1) const;
    // Runs a program on this display and waits for it; its exit status.
    int run(const std::vector<std::string>& argv) const;

    // What the window manager says, read over a connection of its own.
    // The active window (_NET_ACTIVE_WINDOW), 0 when there is none.
    std::uint32_t activeWindow() const;
    // The window that has the X input focus.
    std::uint32_t inputFocus() const;
    // The atom names of a window's _NET_WM_STATE.
    std::vector<std::string> windowStates(std::uint32_t window) const;
    // A window's _NET_WM_DESKTOP (0xFFFFFFFF: every desktop); nothing if unset.
    std::optional<std::uint32_t> windowDesktop(std::uint32_t window) const;
    // Whether the X server finds the pointer in `window` or in a window inside
    // it, through the stacking and the input shapes of the window and of the
    // window manager's frame around it: whether a click would go there.
    bool pointerIn(std::uint32_t window) const;

    // Ends a process started by spawn(), with what it started itself:
    // SIGTERM, then SIGKILL after `graceMs`.
    static void stop(pid_t pid, int graceMs = 2000);

private:
    void startXvfb(int monitors);
    void splitIntoMonitors(int monitors);
    void startWindowManager();
    void startAccessibilityBus();
    void stopAll();
    std::vector<std::string> environment() const;

    std::filesystem::path folder_;
    std::string display_;
    std::string sessionBus_;
    // Started here, in order; stopped in reverse.
    std::vector<pid_t> started_;
};

} // namespace orvane::test
