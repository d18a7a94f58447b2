// The hotkey tap and the key sender against a real X server and Qt
// application, both started by the test.

#include <gtest/gtest.h>

// The fixture's Qt headers go before X11's, whose macros they cannot take.
#include "platform/tests/desktop/DesktopInputFixture.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <sys/socket.h>
#include <thread>

#include "platform/input/HotkeyManager.h"
#include "platform/x11/X11HotkeyTap.h"
#include "platform/x11/X11KeySender.h"

namespace orvane {
namespace {

// X key codes of the evdev keymap.
constexpr unsigned xF6 = 72;
constexpr unsigned xB = 56;
constexpr unsigned xEscape = 9;
constexpr unsigned xAltR = 108;
constexpr int qtKeyF6 = 0x01000035;
constexpr int qtKeyEscape = 0x01000000;
constexpr int qtKeyB = 0x42;

// An event as compared here: its time is checked on its own.
KeyEvent untimed(KeyEvent event)
{
    event.time.reset();
    return event;
}


TEST_F(DesktopInputTest, KeysAreSeenWithTheirTimingAndGrabbedCombinationsNeverReachTheApplication)
{
    tap = std::make_unique<X11HotkeyTap>(ledger);
    std::vector<std::pair<KeyEvent, Steady::time_point>> seen;
    bool swallowF6 = true;
    bool swallowEscape = true;
    tap->setCombos({{97, 0, false}, {53, 0, true}});
    ASSERT_TRUE(tap->create(
        [&](const KeyEvent& e) {
            seen.emplace_back(e, Steady::now());
            return e.keyCode == 97 ? swallowF6 : e.keyCode == 53 ? swallowEscape : false;
        },
        {}));
    focus("line");

    // A plain letter: seen by the tap and by the application.
    const auto posted = Steady::now();
    press(xB, true);
    press(xB, false);
    ASSERT_TRUE(pump(60, [&] { return sawKey(qtKeyB) && seen.size() >= 2; }));
    EXPECT_EQ(untimed(seen[0].first), (KeyEvent{KeyEvent::Type::keyDown, 11, 0, false, false, std::nullopt}));
    EXPECT_EQ(seen[1].first.type, KeyEvent::Type::keyUp);
    ASSERT_TRUE(seen[0].first.time && seen[1].first.time) << "events carry the server's time";
    EXPECT_GE(*seen[1].first.time, *seen[0].first.time);
    const double latencyMs = std::chrono::duration<double, std::milli>(seen[0].second - posted).count();
    // A figure to read, not a budget: a loaded machine stretches it at will.
    std::printf("[ measure ] XTest key to raw event: %.2f ms\n", latencyMs);

    // The lone right Alt: a flag change with its side bit.
    seen.clear();
    press(xAltR, true);
    press(xAltR, false);
    ASSERT_TRUE(pump(60, [&] { return seen.size() >= 2; }));
    EXPECT_EQ(untimed(seen[0].first),
        (KeyEvent{KeyEvent::Type::flagsChanged, 61, 0x80000 | 0x40, false, false, std::nullopt}));
    EXPECT_EQ(untimed(seen[1].first), (KeyEvent{KeyEvent::Type::flagsChanged, 61, 0, false, false, std::nullopt}));

    // F6 and Escape swallowed: the application never sees them.
    seen.clear();
    press(xF6, true);
    press(xF6, false);
    press(xEscape, true);
    press(xEscape, false);
    press(xB, true);
    press(xB, false);
    lines.clear();
    ASSERT_TRUE(pump(60, [&] { return sawKey(qtKeyB); }));
    EXPECT_FALSE(sawKey(qtKeyF6));
    EXPECT_FALSE(sawKey(qtKeyEscape));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(untimed(seen[0].first), (KeyEvent{KeyEvent::Type::keyDown, 97, 0, false, false, std::nullopt}));

    // Passed on: the grabbed press is replayed to the application.
    swallowF6 = false;
    swallowEscape = false;
    lines.clear();
    press(xF6, true);
    press(xF6, false);
    press(xEscape, true);
    press(xEscape, false);
    EXPECT_TRUE(pump(60, [&] { return sawKey(qtKeyF6) && sawKey(qtKeyEscape); }));
}

// The X connection is lost (here shut from this side, as when the server goes
// away): the tap says its descriptor is gone, so nothing keeps watching a
// descriptor that always reads as ready, and reconnecting (the hotkeys'
// watchdog calls enable()) hands out a new one on which keys are seen again.
TEST_F(DesktopInputTest, ALostConnectionIsReportedAndEnablingConnectsAgain)
{
    tap = std::make_unique<X11HotkeyTap>(ledger);
    std::vector<int> descriptors;
    tap->onDescriptorChange([&](int descriptor) { descriptors.push_back(descriptor); });
    std::vector<KeyEvent> seen;
    ASSERT_TRUE(tap->create(
        [&](const KeyEvent& e) {
            seen.push_back(e);
            return false;
        },
        {}));
    ASSERT_EQ(descriptors.size(), 1u) << "the first connection's descriptor is told";
    EXPECT_GE(descriptors[0], 0);
    EXPECT_EQ(descriptors[0], tap->fileDescriptor());

    ::shutdown(tap->fileDescriptor(), SHUT_RDWR);
    ASSERT_TRUE(pump(60, [&] { return !tap->isEnabled(); }));
    ASSERT_EQ(descriptors.size(), 2u);
    EXPECT_EQ(descriptors[1], -1) << "a lost connection is no longer to be watched";
    EXPECT_EQ(tap->fileDescriptor(), -1);
    pump(0.1, {});
    EXPECT_EQ(descriptors.size(), 2u) << "told once";

    tap->enable();
    ASSERT_TRUE(tap->isEnabled());
    ASSERT_EQ(descriptors.size(), 3u) << "the new connection's descriptor is told";
    EXPECT_EQ(descriptors[2], tap->fileDescriptor());
    EXPECT_GE(descriptors[2], 0);
    press(xB, true);
    press(xB, false);
    ASSERT_TRUE(pump(60, [&] { return seen.size() >= 2; })) << "keys are seen again after reconnecting";
    EXPECT_EQ(untimed(seen[0]), (KeyEvent{KeyEvent::Type::keyDown, 11, 0, false, false, std::nullopt}));
}

TEST_F(DesktopInputTest, OwnPostedKeysAreMarkedAndPassToTheApplication)
{
    tap = std::make_unique<X11HotkeyTap>(ledger);
    HotkeyManager manager(*tap, queue);
    std::vector<HotkeyManager::Command> commands;
    manager.onCommand = [&](HotkeyManager::Command c) { commands.push_back(c); };
    AppSettings settings; // F6 dictates, Shift+F6 pastes the last text
    manager.configure(settings);
    ASSERT_TRUE(manager.start());
    focus("line");
    lines.clear();

    X11KeySender sender(ledger);
    ASSERT_TRUE(sender.canPost());
    ASSERT_TRUE(sender.post(97, 0x20000)); // Shift+F6, as this application would post it
    EXPECT_TRUE(pump(60, [&] { return sawKey(qtKeyF6); })) << "the application gets our own key";
    pump(0.1, {});
    EXPECT_TRUE(commands.empty()) << "our own key is never a hotkey";

    lines.clear();
    XTestFakeKeyEvent(poster, 50, True, CurrentTime); // the user's Shift+F6
    press(xF6, true);
    press(xF6, false);
    XTestFakeKeyEvent(poster, 50, False, CurrentTime);
    XFlush(poster);
    EXPECT_TRUE(pump(60, [&] { return !commands.empty(); }));
    EXPECT_EQ(commands, std::vector<HotkeyManager::Command>{HotkeyManager::Command::pasteLast});
    EXPECT_FALSE(sawKey(qtKeyF6));
}

// One press of the dictation hotkey F6 (hybrid style): a hold, and a tap
// whose release is read only after the main thread was busy for a while.
struct HotkeyPressCase {
    const char* name;
    bool readWhileHeld;
    std::vector<HotkeyGesture::Action> expected;
};

TEST_F(DesktopInputTest, TheHotkeysReleaseEndsAHoldAndATapReadLateStaysATap)
{
    using Action = HotkeyGesture::Action;
    tap = std::make_unique<X11HotkeyTap>(ledger);
    HotkeyManager manager(*tap, queue);
    std::vector<Action> fired;
    std::vector<bool> heldWhenFired; // whether our grab held the keyboard then
    manager.onDictation = [&](Action action, std::optional<Uuid>) {
        fired.push_back(action);
        heldWhenFired.push_back(tap->held());
    };
    AppSettings settings; // F6 dictates, hybrid style
    manager.configure(settings);
    ASSERT_TRUE(manager.start());
    focus("line");

    const HotkeyPressCase cases[] = {
        {"held", true, {Action::start, Action::stopIfSpoken}},
        {"tapped, release read late", false, {Action::start}},
    };
    for (const HotkeyPressCase& c : cases) {
        SCOPED_TRACE(c.name);
        manager.resetGesture();
        fired.clear();
        heldWhenFired.clear();
        lines.clear();
        press(xF6, true);
        ASSERT_TRUE(pump(60, [&] { return !fired.empty(); })) << "the press starts";
        EXPECT_EQ(heldWhenFired.front(), true) << "the press's grab holds the keyboard";
        int freed = 0;
        tap->whenFree([&] { ++freed; });
        if (c.readWhileHeld) {
            pump(0.8, {});
            press(xF6, false);
        } else {
            press(xF6, false);
            std::this_thread::sleep_for(std::chrono::milliseconds(800)); // the main thread is busy
        }
        EXPECT_TRUE(pump(60, [&] { return manager.heldComboKey() == std::nullopt; })) << "the release is seen";
        pump(0.2, {});
        EXPECT_EQ(fired, c.expected);
        EXPECT_FALSE(tap->held());
        EXPECT_EQ(freed, 1) << "the release frees the keyboard once";
        EXPECT_FALSE(sawKey(qtKeyF6)) << "the hotkey never reaches the application";
    }
}

} // namespace
} // namespace orvane
