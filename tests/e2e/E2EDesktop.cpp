/*
 * Builds and drives the private desktop of the end-to-end tests. `start` brings the daemons up one
 * after another, each waited for before the next, because later ones read the environment or bus
 * names that earlier ones set up. The input methods (`key`, `type`, `click`) each open their own
 * short X connection, while `focusedText` reads back over AT-SPI. The target's output is collected
 * in `lines_`: `targetLines` appends new output, `waitForTargetLine` polls it, and `tellTarget`
 * empties it before each command.
 */
#include "tests/e2e/E2EDesktop.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <chrono>
#include <sstream>
#include <thread>

// Before Qt: Qt's "signals" keyword would break GLib's headers.
#include <gio/gio.h>

#include "engines/services/KeychainStore.h"
#include "platform/atspi/AtspiAccessibility.h"
#include "platform/secret/LibsecretStore.h"
#include "tests/e2e/AccessibleUI.h"

// After our headers: Xlib defines macros (Status, None) that clash with them.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace orvane::e2e {

// Stops the processes in the reverse of start order, clipboard owner first, so that no client
// outlives the display, keyring or sound server it talks to.
E2EDesktop::~E2EDesktop()
{
    clipboardOwner_.reset();
    target_.reset();
    trayHost_.reset();
    keyring_.reset();
    desktop_.reset();
    pulse_.reset();
}

bool E2EDesktop::start(const std::string& targetPath, const std::string& trayHostPath)
{
    // The sound server first: it points HOME and the XDG folders of every
    // client at its own temporary folder; the desktop then moves the XDG
    // folders to its own, which the application under test uses.
    pulse_ = std::make_unique<test::PulseServer>();
    if (!pulse_->ready()) {
        error_ = "pulseaudio did not start";
        return false;
    }
    try {
        // Throws when Xvfb, openbox or the buses cannot be started; the message becomes `error()`.
        desktop_ = std::make_unique<test::HeadlessDesktop>(test::HeadlessDesktop::Options{.accessibilityBus = true});
    } catch (const std::exception& e) {
        error_ = e.what();
        return false;
    }
    // Points this process's environment at the new display and buses, so every later child and the
    // in-process keyring client below reach them.
    desktop_->exportEnvironment();
    // Qt reads the accessibility switch at its start: on before any Qt program.
    ::setenv("NO_AT_BRIDGE", "0", 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    if (!AtspiAccessibility::switchOnForSession() || !AtspiAccessibility::isOnForSession()) {
        error_ = "accessibility could not be switched on";
        return false;
    }
    // A non-empty password: an empty one makes the keyring ask on the display.
    keyring_ = std::make_unique<test::ChildProcess>(
        std::vector<std::string>{"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, false,
        false, "e2e-keyring-password");
    if (!waitForName("org.freedesktop.secrets", 60)) {
        error_ = "gnome-keyring did not take the Secret Service name";
        return false;
    }
    {
        // Scoped so that this process's keyring client is released as soon as the key is stored.
        LibsecretStore keyring(5.0);
        KeychainStore keys(keyring);
        if (!keys.set(apiKey, "openai")) {
            error_ = "the API key could not be stored";
            return false;
        }
    }
    // Before the application: Qt asks once whether there is a tray.
    if (!trayHostPath.empty()) {
        trayHost_ = launch({trayHostPath});
        if (!waitForName("org.kde.StatusNotifierWatcher", 60)) {
            error_ = "the tray host did not take the StatusNotifierWatcher name";
            return false;
        }
    }
    try {
        target_ = std::make_unique<test::PipedProcess>(*desktop_, std::vector<std::string>{targetPath});
    } catch (const std::exception& e) {
        error_ = e.what();
        return false;
    }
    if (!waitForTargetLine("ready", 60)) {
        error_ = "the target application did not start";
        return false;
    }
    return true;
}

bool E2EDesktop::waitForName(const char* name, double seconds)
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    g_clear_error(&error);
    if (!bus)
        return false;
    // Polls `NameHasOwner` with a 1000 ms call time-out per attempt; a failed call leaves `has`
    // false, so it counts as "not yet" rather than ending the wait.
    const bool found = test::waitUntil(seconds, [&] {
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"),
            G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error);
        g_clear_error(&error);
        gboolean has = FALSE;
        if (reply) {
            g_variant_get(reply, "(b)", &has);
            g_variant_unref(reply);
        }
        return has == TRUE;
    });
    g_object_unref(bus);
    return found;
}

// Accumulates across calls: each call appends whatever the target printed since the previous read,
// so a wait can match a line read earlier. Only `tellTarget` empties the list.
const std::vector<std::string>& E2EDesktop::targetLines()
{
    for (std::string& line : target_->readLines())
        lines_.push_back(std::move(line));
    return lines_;
}

bool E2EDesktop::waitForTargetLine(const std::string& line, double seconds)
{
    return test::waitUntil(seconds, [&] {
        const auto& lines = targetLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    });
}

void E2EDesktop::tellTarget(const std::string& command)
{
    // Drains the pipe before clearing, so output from an earlier command cannot match a wait for
    // this one. For example, a "focused line" left from an earlier focus would otherwise satisfy a
    // new `focusTarget("line")` at once.
    targetLines();
    lines_.clear();
    target_->tell(command);
}

bool E2EDesktop::focusTarget(const std::string& field)
{
    tellTarget("focus " + field);
    return waitForTargetLine("focused " + field, 60);
}

std::optional<std::string> E2EDesktop::focusedText()
{
    // A fresh AT-SPI connection on each call; gives none when the target is not on the
    // accessibility bus or has no focused element, or whatever `text()` gives for that element.
    AtspiAccessibility accessibility;
    // After the application's code has set its own short limit.
    AccessibleUI::waitPatiently();
    const ElementRef app = accessibility.application(targetPid());
    if (!app)
        return std::nullopt;
    const ElementRef element = app->focusedElement();
    return element ? element->text() : std::nullopt;
}

void E2EDesktop::key(unsigned keycode, bool down)
{
    Display* d = XOpenDisplay(display().c_str());
    if (!d)
        return;
    // `XSync` before closing makes sure the event has reached the server, so a press and its
    // release arrive in order even across two connections.
    XTestFakeKeyEvent(d, keycode, down ? True : False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
}

unsigned E2EDesktop::keycode(const char* keysym)
{
    Display* d = XOpenDisplay(display().c_str());
    if (!d)
        return 0;
    const unsigned code = XKeysymToKeycode(d, XStringToKeysym(keysym));
    XCloseDisplay(d);
    return code;
}

unsigned E2EDesktop::keycodeTyping(std::string_view character)
{
    // The character's code point, from its UTF-8 bytes.
    const auto bytes = reinterpret_cast<const unsigned char*>(character.data());
    // Decodes one UTF-8 character. For the bytes 0xD0 0xBE: the first byte is at least 0xC0, so
    // the length is 2 and the mask is 0x3F >> 1 = 0x1F, giving 0x10; then (0x10 << 6) | 0x3E =
    // 0x43E. An empty view gives 0.
    std::uint32_t point = character.empty() ? 0 : bytes[0];
    if (point >= 0xC0) {
        const std::size_t length = point >= 0xF0 ? 4 : point >= 0xE0 ? 3 : 2;
        point &= 0x3Fu >> (length - 1);
        for (std::size_t i = 1; i < length && i < character.size(); ++i)
            point = (point << 6) | (bytes[i] & 0x3Fu);
    }
    // X keysyms equal Latin-1 code points below 0x100; every other character uses the Unicode
    // keysym range, so 0x43E becomes 0x0100043E.
    const KeySym wanted = point < 0x100 ? point : (0x01000000 | point);
    Display* d = XOpenDisplay(display().c_str());
    if (!d)
        return 0;
    KeyCode code = XKeysymToKeycode(d, wanted);
    // A key that exists but gives the character only with a modifier (group 0, level 0 differs) is
    // treated as missing, because `type` presses no modifier.
    if (code == 0 || XkbKeycodeToKeysym(d, code, 0, 0) != wanted) {
        // A key code whose every level is empty takes the character on both.
        int low = 0, high = 0, perCode = 0;
        XDisplayKeycodes(d, &low, &high);
        KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(low), high - low + 1, &perCode);
        code = 0;
        // Searches from the highest key code down for one with no symbol on any level; with no
        // keyboard map, or no empty key, `code` stays 0.
        for (int k = high; k >= low && code == 0 && map; --k) {
            const KeySym* syms = map + (k - low) * perCode;
            if (std::all_of(syms, syms + perCode, [](KeySym sym) { return sym == NoSymbol; }))
                code = static_cast<KeyCode>(k);
        }
        if (map)
            XFree(map);
        if (code != 0) {
            KeySym both[2] = {wanted, wanted};
            // Binds the character to the spare key on both levels, so it comes out the same
            // whether or not Shift is held. The binding stays for later calls, which then find it
            // through `XKeysymToKeycode`.
            XChangeKeyboardMapping(d, code, 2, both, 1);
            XSync(d, False);
        }
    }
    XCloseDisplay(d);
    return code;
}

void E2EDesktop::type(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 1;
        // Extends the character over its continuation bytes (10xxxxxx). A character that gets no
        // key code is skipped without typing anything.
        while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
            ++length;
        if (const unsigned code = keycodeTyping(text.substr(at, length))) {
            key(code, true);
            key(code, false);
        }
        at += length;
    }
}

void E2EDesktop::click(int x, int y)
{
    Display* d = XOpenDisplay(display().c_str());
    if (!d)
        return;
    // Screen -1 moves the pointer on the current screen; the button used is 1, the left one.
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XSync(d, False);
    // As a hand does: the pointer rests before the press, the press lasts.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
}

bool E2EDesktop::speak(const std::filesystem::path& wav)
{
    return test::PulseServer::playIntoMicrophone(wav);
}

std::optional<std::string> E2EDesktop::clipboard()
{
    int status = -1;
    // A non-zero exit status means nobody owns the clipboard, or xclip could not read it.
    std::string text = test::runProgram({"xclip", "-selection", "clipboard", "-o"}, &status);
    if (status != 0)
        return std::nullopt;
    return text;
}

std::vector<std::string> E2EDesktop::clipboardTargets()
{
    // The exit status is not checked here: when nothing is listed, the result is empty.
    std::istringstream in(test::runProgram({"xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"}));
    std::vector<std::string> targets;
    for (std::string line; std::getline(in, line);)
        targets.push_back(line);
    return targets;
}

void E2EDesktop::setClipboard(const std::string& text)
{
    // Stops the previous owner first, so only one xclip process serves the clipboard.
    clipboardOwner_.reset();
    // -quiet keeps xclip in the foreground, so it is stopped by its pid.
    clipboardOwner_ = std::make_unique<test::ChildProcess>(
        std::vector<std::string>{"xclip", "-quiet", "-selection", "clipboard", "-i"}, false, false, text);
    // Waits until the text can be read back, so the test's next step sees the new copy; a time-out
    // is ignored.
    test::waitUntil(60, [&] { return clipboard() == text; });
}

bool E2EDesktop::screenshot(const std::filesystem::path& png)
{
    std::filesystem::create_directories(png.parent_path());
    int status = -1;
    // Captures the whole root window with ImageMagick's `import`.
    test::runProgram({"import", "-window", "root", png.string()}, &status);
    return status == 0;
}

std::unique_ptr<test::ChildProcess> E2EDesktop::launch(const std::vector<std::string>& argv)
{
    return std::make_unique<test::ChildProcess>(argv, false, true);
}

} // namespace orvane::e2e
