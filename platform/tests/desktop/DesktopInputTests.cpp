// The hotkey tap, key sender, focus reading, accessibility insertion, paste
// and clipboard restore against a real X server, accessibility bus and Qt
// application, all started by the test.

#include <gtest/gtest.h>

// GLib before Qt: Qt defines `signals` as a keyword.
#include <gio/gio.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

#include "core/common/Scheduler.h"
#include "kit/tests/support/HeadlessDesktop.h"
#include "kit/tests/support/PipedProcess.h"
#include "platform/atspi/AtspiAccessibility.h"
#include "platform/input/HotkeyManager.h"
#include "platform/input/TextInserter.h"
#include "platform/qt/QtClipboard.h"
#include "platform/x11/X11ActiveApplication.h"
#include "platform/x11/X11HotkeyTap.h"
#include "platform/x11/X11KeySender.h"

namespace orvane {
namespace {

using Steady = std::chrono::steady_clock;
using test::HeadlessDesktop;
using test::PipedProcess;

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

class DesktopInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        try {
            desktop = new HeadlessDesktop(HeadlessDesktop::Options{.accessibilityBus = true});
        } catch (const std::exception& e) {
            error = e.what();
            return;
        }
        desktop->exportEnvironment();
        ::setenv("NO_AT_BRIDGE", "0", 1);
        if (!AtspiAccessibility::switchOnForSession() || !AtspiAccessibility::isOnForSession()) {
            error = "accessibility could not be switched on";
            return;
        }
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
        static int argc = 1;
        static char name[] = "orvane_desktop_input_tests";
        static char* argv[] = {name, nullptr};
        app = new QGuiApplication(argc, argv);
        try {
            target = new PipedProcess(*desktop, {ORVANE_INPUT_TARGET});
        } catch (const std::exception& e) {
            error = e.what();
            return;
        }
        ready = true;
    }
    static void TearDownTestSuite()
    {
        delete target;
        target = nullptr;
        delete app;
        app = nullptr;
        delete desktop;
        desktop = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(ready) << error;
        if (!started) {
            ASSERT_TRUE(waitForLine("ready", 10)) << "the target did not start";
        }
        started = true;
        poster = XOpenDisplay(desktop->display().c_str());
        ASSERT_NE(poster, nullptr);
    }
    void TearDown() override
    {
        if (poster)
            XCloseDisplay(poster);
    }

    // Runs the event loops (Qt, the tap, the scheduler in real time) until the
    // condition holds or the time is up.
    bool pump(double seconds, const std::function<bool()>& done)
    {
        const auto limit = Steady::now() + std::chrono::duration<double>(seconds);
        auto last = Steady::now();
        while (true) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (tap)
                tap->dispatchPending();
            const auto now = Steady::now();
            queue.advance(std::chrono::duration<double>(now - last).count());
            last = now;
            for (std::string& line : target->readLines())
                lines.push_back(std::move(line));
            if (done && done())
                return true;
            if (now > limit)
                return false;
            pollfd p{tap ? tap->fileDescriptor() : -1, POLLIN, 0};
            poll(&p, p.fd >= 0 ? 1 : 0, 2);
        }
    }
    bool waitForLine(const std::string& line, double seconds = 10)
    {
        return pump(seconds, [&] { return std::find(lines.begin(), lines.end(), line) != lines.end(); });
    }
    bool sawKey(int qtKey) const
    {
        const std::string prefix = "key " + std::to_string(qtKey) + " ";
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
    }
    void focus(const std::string& field)
    {
        target->tell("focus " + field);
        ASSERT_TRUE(waitForLine("focused " + field));
        pump(0.1, {});
    }
    // A key pressed by "the user": XTest from a connection of its own.
    void press(unsigned keyCode, bool down)
    {
        XTestFakeKeyEvent(poster, keyCode, down ? True : False, CurrentTime);
        XFlush(poster);
    }

    static inline HeadlessDesktop* desktop = nullptr;
    static inline QGuiApplication* app = nullptr;
    static inline PipedProcess* target = nullptr;
    static inline std::string error;
    static inline bool ready = false;
    static inline bool started = false;

    Display* poster = nullptr;
    ManualScheduler queue;
    std::vector<std::string> lines;
    std::shared_ptr<OwnKeyLedger> ledger = std::make_shared<OwnKeyLedger>();
    std::unique_ptr<X11HotkeyTap> tap;
};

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
    ASSERT_TRUE(pump(5, [&] { return sawKey(qtKeyB) && seen.size() >= 2; }));
    EXPECT_EQ(untimed(seen[0].first), (KeyEvent{KeyEvent::Type::keyDown, 11, 0, false, false, std::nullopt}));
    EXPECT_EQ(seen[1].first.type, KeyEvent::Type::keyUp);
    ASSERT_TRUE(seen[0].first.time && seen[1].first.time) << "events carry the server's time";
    EXPECT_GE(*seen[1].first.time, *seen[0].first.time);
    const double latencyMs = std::chrono::duration<double, std::milli>(seen[0].second - posted).count();
    std::printf("[ measure ] XTest key to raw event: %.2f ms\n", latencyMs);
    EXPECT_LT(latencyMs, 500);

    // The lone right Alt: a flag change with its side bit.
    seen.clear();
    press(xAltR, true);
    press(xAltR, false);
    ASSERT_TRUE(pump(5, [&] { return seen.size() >= 2; }));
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
    ASSERT_TRUE(pump(5, [&] { return sawKey(qtKeyB); }));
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
    EXPECT_TRUE(pump(5, [&] { return sawKey(qtKeyF6) && sawKey(qtKeyEscape); }));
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
    ASSERT_TRUE(pump(5, [&] { return !tap->isEnabled(); }));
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
    ASSERT_TRUE(pump(5, [&] { return seen.size() >= 2; })) << "keys are seen again after reconnecting";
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
    EXPECT_TRUE(pump(5, [&] { return sawKey(qtKeyF6); })) << "the application gets our own key";
    pump(0.1, {});
    EXPECT_TRUE(commands.empty()) << "our own key is never a hotkey";

    lines.clear();
    XTestFakeKeyEvent(poster, 50, True, CurrentTime); // the user's Shift+F6
    press(xF6, true);
    press(xF6, false);
    XTestFakeKeyEvent(poster, 50, False, CurrentTime);
    XFlush(poster);
    EXPECT_TRUE(pump(5, [&] { return !commands.empty(); }));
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
    manager.onDictation = [&](Action action, std::optional<Uuid>) { fired.push_back(action); };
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
        lines.clear();
        press(xF6, true);
        ASSERT_TRUE(pump(5, [&] { return !fired.empty(); })) << "the press starts";
        if (c.readWhileHeld) {
            pump(0.8, {});
            press(xF6, false);
        } else {
            press(xF6, false);
            std::this_thread::sleep_for(std::chrono::milliseconds(800)); // the main thread is busy
        }
        EXPECT_TRUE(pump(5, [&] { return manager.heldComboKey() == std::nullopt; })) << "the release is seen";
        pump(0.2, {});
        EXPECT_EQ(fired, c.expected);
        EXPECT_FALSE(sawKey(qtKeyF6)) << "the hotkey never reaches the application";
    }
}

class DesktopInsertionTest : public DesktopInputTest {
protected:
    void SetUp() override
    {
        DesktopInputTest::SetUp();
        if (HasFatalFailure())
            return;
        clipboard = std::make_unique<QtClipboard>();
        inserter = std::make_unique<TextInserter>(reader, accessibility, *clipboard, keys, queue);
        // Every insertion starts from empty fields, whatever ran before.
        target->tell("clear");
        ASSERT_TRUE(waitForLine("cleared"));
        lines.clear();
    }
    void TearDown() override
    {
        if (xclip > 0)
            HeadlessDesktop::stop(xclip);
        DesktopInputTest::TearDown();
    }
    // The user's own copy, owned by another program.
    void userCopies(const std::string& text)
    {
        const std::string file = std::string(std::getenv("XDG_CACHE_HOME")) + "/copy.txt";
        FILE* f = std::fopen(file.c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
        xclip = desktop->spawn({"xclip", "-quiet", "-selection", "clipboard", "-i", file});
        ASSERT_TRUE(pump(3, [&] { return clipboard->text() == text; }));
    }
    InsertionOutcome insert(const std::string& text, InsertionMethod method, double& ms)
    {
        InsertionOptions options;
        options.method = method;
        options.restoreDelayMs = 0;
        std::optional<InsertionOutcome> outcome;
        const auto started = Steady::now();
        inserter->insert(text, std::nullopt, options, false, [&](InsertionOutcome o) { outcome = o; });
        pump(5, [&] { return outcome.has_value(); });
        ms = std::chrono::duration<double, std::milli>(Steady::now() - started).count();
        return outcome.value_or(InsertionOutcome::failed("no outcome"));
    }
    std::string lastText(const std::string& field) const
    {
        std::string out;
        for (const std::string& l : lines)
            if (l.starts_with("text " + field + " "))
                out = l.substr(6 + field.size());
        return out;
    }

    std::unique_ptr<QtClipboard> clipboard;
    AtspiAccessibility accessibility;
    X11ActiveApplication apps;
    X11KeySender keys{ledger};
    FocusReader reader{apps, accessibility};
    std::unique_ptr<TextInserter> inserter;
    pid_t xclip = -1;
};

TEST_F(DesktopInsertionTest, FocusOfTheTargetIsRead)
{
    focus("line");
    const FocusContext context = reader.capture(false, true);
    EXPECT_EQ(context.pid, target->pid());
    EXPECT_TRUE(context.focusedElement);
    EXPECT_TRUE(context.focusedWindow);
    EXPECT_EQ(context.role, "text");
    EXPECT_TRUE(context.isTextInput);
    EXPECT_FALSE(context.isSecureField);
    EXPECT_TRUE(context.elementRect.has_value());

    focus("password");
    const FocusContext secure = reader.capture(true, true);
    EXPECT_EQ(secure.role, "password text");
    EXPECT_TRUE(secure.isSecureField);
    EXPECT_EQ(context.drift(secure), std::nullopt) << "same window, still a text field";
}

// Watches the accessibility bus for the state questions put to the target.
class StateQuestions {
public:
    explicit StateQuestions(const HeadlessDesktop& desktop)
    {
        GError* error = nullptr;
        GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        g_clear_error(&error);
        if (!session)
            return;
        GVariant* reply = g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
            "GetAddress", nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
        g_clear_error(&error);
        g_object_unref(session);
        if (!reply)
            return;
        const gchar* address = nullptr;
        g_variant_get(reply, "(&s)", &address);
        monitor_ = std::make_unique<PipedProcess>(desktop,
            std::vector<std::string>{"dbus-monitor", "--address", address, "type='method_call',member='GetState'"});
        g_variant_unref(reply);
    }
    bool watching() const { return monitor_ != nullptr; }
    // How often each object was asked since the last call, by its path.
    std::map<std::string, int> take()
    {
        std::map<std::string, int> asked;
        for (const std::string& line : monitor_->readLines()) {
            const auto at = line.find(" path=");
            if (line.starts_with("method call") && at != std::string::npos)
                ++asked[line.substr(at + 6, line.find(';', at) - at - 6)];
        }
        return asked;
    }

private:
    std::unique_ptr<PipedProcess> monitor_;
};

TEST_F(DesktopInsertionTest, TheFocusIsReadWithOneStateQuestionPerElementAndTheInsertionAsksNone)
{
    focus("line");
    StateQuestions questions(*desktop);
    ASSERT_TRUE(questions.watching()) << "no accessibility bus address";
    // The monitor is up once it reports the questions of a capture.
    std::map<std::string, int> asked;
    ASSERT_TRUE(pump(10, [&] {
        reader.capture(true, false);
        pump(0.05, {});
        for (const auto& [path, n] : questions.take())
            asked[path] += n;
        return !asked.empty();
    }));
    pump(0.2, {});
    questions.take();

    const FocusContext context = reader.capture(true, false);
    ASSERT_TRUE(context.focusedElement);
    pump(0.3, {});
    asked = questions.take();
    ASSERT_FALSE(asked.empty());
    // The window is asked twice (for the focused element, then as the focused
    // window); every other element once.
    int twice = 0;
    for (const auto& [path, n] : asked) {
        EXPECT_LE(n, 2) << path;
        twice += n == 2;
    }
    EXPECT_LE(twice, 1);

    ASSERT_TRUE(context.focusedElement->insertAtCaret("раз"));
    ASSERT_TRUE(pump(5, [&] { return lastText("line").ends_with("раз"); })) << lastText("line");
    pump(0.3, {});
    EXPECT_EQ(questions.take(), (std::map<std::string, int>{})) << "the insertion asks no states";
}

TEST_F(DesktopInsertionTest, AccessibilityInsertionLandsInTheFieldAndLeavesTheClipboard)
{
    userCopies("мой буфер");
    focus("line");
    double ms = 0;
    EXPECT_EQ(insert("Привет, мир 🙂", InsertionMethod::accessibility, ms), InsertionOutcome::inserted());
    std::printf("[ measure ] accessibility insertion: %.1f ms\n", ms);
    EXPECT_TRUE(pump(5, [&] { return lastText("line") == "Привет, мир 🙂"; })) << lastText("line");
    const FocusContext context = reader.capture(true, false);
    ASSERT_TRUE(context.focusedElement);
    EXPECT_EQ(context.focusedElement->text(), "Привет, мир 🙂") << "read back through the accessibility bus";
    EXPECT_EQ(context.focusedElement->caretOffset(), 14) << "UTF-16 units";

    EXPECT_EQ(insert(" ещё", InsertionMethod::accessibility, ms), InsertionOutcome::inserted());
    EXPECT_TRUE(pump(5, [&] { return lastText("line") == "Привет, мир 🙂 ещё"; })) << lastText("line");
    EXPECT_EQ(clipboard->text(), "мой буфер");
}

TEST_F(DesktopInsertionTest, PasteLandsInTheFieldAndTheUsersClipboardComesBack)
{
    userCopies("старый буфер");
    focus("edit");
    double ms = 0;
    EXPECT_EQ(insert("Вставка через буфер", InsertionMethod::paste, ms), InsertionOutcome::inserted());
    std::printf("[ measure ] paste with its waits: %.1f ms\n", ms);
    EXPECT_TRUE(pump(5, [&] { return lastText("edit").find("Вставка через буфер") != std::string::npos; }))
        << lastText("edit");
    EXPECT_TRUE(pump(5, [&] { return clipboard->text() == "старый буфер"; })) << clipboard->text().value_or("none");
}

TEST_F(DesktopInsertionTest, PasswordFieldGetsNothingAndTheClipboardHoldsTransientText)
{
    userCopies("пользовательский");
    focus("password");
    lines.clear();
    double ms = 0;
    EXPECT_EQ(insert("секрет", InsertionMethod::paste, ms),
        InsertionOutcome::copied("Поле пароля — текст только скопирован"));
    pump(0.3, {});
    EXPECT_EQ(lastText("password"), "") << "nothing typed into the password field";
    EXPECT_EQ(clipboard->text(), "секрет");
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(QStringLiteral("x-kde-passwordManagerHint")));
}

} // namespace
} // namespace orvane
