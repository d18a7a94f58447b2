#pragma once

// A private X11 desktop for one test binary: Xvfb on a display it picks
// itself, with openbox as the window manager (so that the active window and
// the focus can be asked), its files in a temporary folder. Started by the
// constructor, which waits until the window manager is up; stopped by process
// id in the destructor. Nothing of the developer's own desktop is touched.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orvane::test {

class HeadlessDesktop {
public:
    // Throws std::runtime_error when Xvfb or openbox does not come up.
    explicit HeadlessDesktop(bool windowManager = true);
    ~HeadlessDesktop();
    HeadlessDesktop(const HeadlessDesktop&) = delete;
    HeadlessDesktop& operator=(const HeadlessDesktop&) = delete;

    // ":<n>", for DISPLAY.
    const std::string& display() const { return display_; }
    const std::filesystem::path& folder() const { return folder_; }

    // Starts a program on this display (DISPLAY and the private XDG folders
    // set) and returns its process id; `stdoutFd`, when not -1, becomes its
    // standard output.
    pid_t spawn(const std::vector<std::string>& argv, int stdoutFd = -1) const;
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

    // Ends a process started by spawn(): SIGTERM, then SIGKILL after `graceMs`.
    static void stop(pid_t pid, int graceMs = 2000);

private:
    std::vector<std::string> environment() const;

    std::filesystem::path folder_;
    std::string display_;
    pid_t xvfb_ = -1;
    pid_t windowManager_ = -1;
};

} // namespace orvane::test
