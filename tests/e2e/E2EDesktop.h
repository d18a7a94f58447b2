#pragma once

// The private desktop one end-to-end test binary dictates on: Xvfb with
// openbox, a D-Bus session with the accessibility bus switched on,
// PulseAudio with a null output and a virtual microphone, gnome-keyring
// unlocked with the test's API key stored, and the Qt target application
// with its text fields. Built from the helpers of the real-back-end tests;
// and, when asked, a tray host (a StatusNotifierWatcher, as a desktop's panel
// has); every daemon is started here, waited for and stopped by process id, and
// every file (XDG folders, HOME, sockets) lives in temporary folders.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/tests/support/HeadlessDesktop.h"
#include "kit/tests/support/PipedProcess.h"
#include "platform/tests/audio/ChildProcess.h"
#include "platform/tests/pulse/PulseServer.h"

namespace orvane::e2e {

class E2EDesktop {
public:
    static constexpr const char* apiKey = "sk-e2e-test-key-0123456789";

    E2EDesktop() = default;
    ~E2EDesktop();
    E2EDesktop(const E2EDesktop&) = delete;
    E2EDesktop& operator=(const E2EDesktop&) = delete;

    // Starts everything and stores the API key; false with `error()` set.
    // With `trayHostPath`, that tray host runs on the session bus.
    bool start(const std::string& targetPath, const std::string& trayHostPath = {});
    const std::string& error() const { return error_; }
    const std::string& display() const { return desktop_->display(); }
    // The desktop's private session bus.
    const std::string& sessionBus() const { return desktop_->sessionBus(); }
    pid_t targetPid() const { return target_->pid(); }

    // Lines the target printed ("text line …", "key …", "focused …") since
    // the last command; waits up to `seconds` for one equal to `line`.
    bool waitForTargetLine(const std::string& line, double seconds);
    const std::vector<std::string>& targetLines();
    // Sends a command line to the target ("clear", "focus line", …); the
    // lines it printed before are forgotten.
    void tellTarget(const std::string& command);
    // Gives the keyboard focus to the target's "line", "password" or "edit".
    bool focusTarget(const std::string& field);

    // The text of the target's focused field, read over AT-SPI.
    std::optional<std::string> focusedText();
    // Presses or releases a key through XTest (X key code of the evdev map).
    void key(unsigned keycode, bool down);
    // The key code of a key symbol's name ("Control_L", "a"); 0 when there is none.
    unsigned keycode(const char* keysym);
    // The key code that types `character` (one UTF-8 character) with no
    // modifier held. A character the keyboard map has no plain key for gets a
    // spare key code of its own for the rest of the desktop's life, as a
    // second layout would give it: unlike a typist that binds a key for each
    // character and takes it back at once, the map no longer changes while an
    // application still reads the keys. 0 when no spare key code is left.
    unsigned keycodeTyping(std::string_view character);
    // Types the text through XTest, a key press and release per character.
    void type(std::string_view text);
    // Moves the pointer to a screen point and clicks the left button there.
    void click(int x, int y);
    // Plays a WAV into the virtual microphone in real time; returns when done.
    bool speak(const std::filesystem::path& wav);

    // The clipboard's text, through xclip; none when nobody owns it.
    std::optional<std::string> clipboard();
    // What xclip -t TARGETS lists for the clipboard.
    std::vector<std::string> clipboardTargets();
    // Makes an xclip process own the clipboard with this text (the user's copy).
    void setClipboard(const std::string& text);
    // Saves the screen as a PNG.
    bool screenshot(const std::filesystem::path& png);

    // Starts a program on the desktop (with this process's environment,
    // which points at the desktop); stopped by process id when released.
    static std::unique_ptr<test::ChildProcess> launch(const std::vector<std::string>& argv);

private:
    bool waitForName(const char* name, double seconds);

    std::string error_;
    // Declared in start order; stopped in the reverse.
    std::unique_ptr<test::PulseServer> pulse_;
    std::unique_ptr<test::HeadlessDesktop> desktop_;
    std::unique_ptr<test::ChildProcess> keyring_;
    std::unique_ptr<test::ChildProcess> trayHost_;
    std::unique_ptr<test::PipedProcess> target_;
    std::unique_ptr<test::ChildProcess> clipboardOwner_;
    std::vector<std::string> lines_;
};

} // namespace orvane::e2e
