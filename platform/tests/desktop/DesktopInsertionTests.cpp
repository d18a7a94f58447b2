// Focus reading, accessibility insertion, paste and clipboard restore
// against a real X server, accessibility bus and Qt application, all started
// by the test.

#include <gtest/gtest.h>

// GLib before Qt: Qt defines `signals` as a keyword.
#include <gio/gio.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/input/TextInserter.h"
#include "platform/qt/QtClipboard.h"
#include "platform/tests/desktop/DesktopInputFixture.h"
#include "platform/x11/X11ActiveApplication.h"
#include "platform/x11/X11KeySender.h"

namespace orvane {
namespace {

// Fixture that adds the real insertion path to the desktop fixture. QtClipboard, AT-SPI
// accessibility, X11 key sending and a FocusReader are wired into one TextInserter, and the
// target's fields are emptied before each test.
class DesktopInsertionTest : public DesktopInputTest {
protected:
    void SetUp() override
    {
        DesktopInputTest::SetUp();
        // When the base fixture failed to bring up the desktop, stop here so nothing below is
        // built against a desktop that is not running.
        if (HasFatalFailure())
            return;
        clipboard = std::make_unique<QtClipboard>();
        // The inserter takes the reader, accessibility, clipboard, key sender and queue, so it is
        // built only after the clipboard exists; being declared after them, it is destroyed before
        // them.
        inserter = std::make_unique<TextInserter>(reader, accessibility, *clipboard, keys, queue);
        // Every insertion starts from empty fields, whatever ran before.
        target->tell("clear");
        ASSERT_TRUE(waitForLine("cleared"));
        // Drops the "cleared" reply and anything printed earlier, so lastText sees only lines from
        // the test itself.
        lines.clear();
    }
    void TearDown() override
    {
        // Stops the xclip that owns the user's copy before the base fixture stops the desktop; -1
        // means userCopies was never called.
        if (xclip > 0)
            HeadlessDesktop::stop(xclip);
        DesktopInputTest::TearDown();
    }
    // The user's own copy, owned by another program.
    void userCopies(const std::string& text)
    {
        // XDG_CACHE_HOME points into the desktop's temporary folder, set by
        // HeadlessDesktop::start, so the file goes away with the desktop.
        const std::string file = std::string(std::getenv("XDG_CACHE_HOME")) + "/copy.txt";
        FILE* f = std::fopen(file.c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
        // xclip keeps running as the clipboard owner serving the file's text; its pid is kept for
        // TearDown, and spawn also lists it for the desktop's stop.
        xclip = desktop->spawn({"xclip", "-quiet", "-selection", "clipboard", "-i", file});
        // The copy counts as made only once this process's own clipboard reads the same text back.
        ASSERT_TRUE(pump(60, [&] { return clipboard->text() == text; }));
    }
    InsertionOutcome insert(const std::string& text, InsertionMethod method, double& ms)
    {
        InsertionOptions options;
        options.method = method;
        // A zero restore delay keeps the tests from waiting on the restore.
        options.restoreDelayMs = 0;
        std::optional<InsertionOutcome> outcome;
        const auto started = Steady::now();
        // The outcome arrives through the callback while pump runs; the lambda writes into the
        // local optional, which is read right after pump returns.
        inserter->insert(text, std::nullopt, options, false, [&](InsertionOutcome o) { outcome = o; });
        pump(60, [&] { return outcome.has_value(); });
        ms = std::chrono::duration<double, std::milli>(Steady::now() - started).count();
        // A callback that never came within the limit becomes a failed outcome, so EXPECT_EQ
        // reports it instead of value() throwing.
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

    // Held by pointer so the clipboard is made in SetUp, after the base fixture is set up.
    std::unique_ptr<QtClipboard> clipboard;
    AtspiAccessibility accessibility;
    X11ActiveApplication apps;
    X11KeySender keys{ledger};
    // Declared after apps and accessibility, which it takes, so both exist when it is built.
    FocusReader reader{apps, accessibility};
    std::unique_ptr<TextInserter> inserter;
    // Pid of the xclip started by userCopies; -1 while none runs.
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
        // Ask the session bus for the address of the separate accessibility bus, where the
        // GetState calls travel.
        GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        g_clear_error(&error);
        if (!session)
            return;
        GVariant* reply = g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
            "GetAddress", nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
        g_clear_error(&error);
        g_object_unref(session);
        // On any failure monitor_ stays null and watching() is false.
        if (!reply)
            return;
        const gchar* address = nullptr;
        g_variant_get(reply, "(&s)", &address);
        // dbus-monitor prints only method calls named GetState on that bus; address points into
        // reply, so the command line is built before reply is released.
        monitor_ = std::make_unique<PipedProcess>(desktop,
            std::vector<std::string>{"dbus-monitor", "--address", address, "type='method_call',member='GetState'"});
        g_variant_unref(reply);
    }
    bool watching() const { return monitor_ != nullptr; }
    // How often each object was asked since the last call, by its path.
    std::map<std::string, int> take()
    {
        std::map<std::string, int> asked;
        // Reads what the monitor printed since the previous call; needs watching() to be true.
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
    // dbus-monitor needs time to connect, so captures are repeated until the questions of one show
    // up; these warm-up questions are then discarded.
    ASSERT_TRUE(pump(60, [&] {
        reader.capture(true, false);
        pump(0.05, {});
        for (const auto& [path, n] : questions.take())
            asked[path] += n;
        return !asked.empty();
    }));
    // Let late questions of the warm-up arrive, then throw them away so the counted capture starts
    // from nothing.
    pump(0.2, {});
    questions.take();

    const FocusContext context = reader.capture(true, false);
    ASSERT_TRUE(context.focusedElement);
    // Give the monitor time to print before counting.
    pump(0.3, {});
    asked = questions.take();
    ASSERT_FALSE(asked.empty());
    // The window is asked twice (for the focused element, then as the focused
    // window); every other element once.
    int twice = 0;
    for (const auto& [path, n] : asked) {
        EXPECT_LE(n, 2) << path;
        // Counts the paths asked exactly twice; at most one, the window, may be.
        twice += n == 2;
    }
    EXPECT_LE(twice, 1);

    // With the questions just drained, any GetState seen after this insertion came from it.
    ASSERT_TRUE(context.focusedElement->insertAtCaret("раз"));
    ASSERT_TRUE(pump(60, [&] { return lastText("line").ends_with("раз"); })) << lastText("line");
    pump(0.3, {});
    EXPECT_EQ(questions.take(), (std::map<std::string, int>{})) << "the insertion asks no states";
}

TEST_F(DesktopInsertionTest, AccessibilityInsertionLandsInTheFieldAndLeavesTheClipboard)
{
    // The user's copy is made first so the end of the test can show that accessibility insertion
    // left it alone.
    userCopies("мой буфер");
    focus("line");
    double ms = 0;
    EXPECT_EQ(insert("Привет, мир 🙂", InsertionMethod::accessibility, ms), InsertionOutcome::inserted());
    std::printf("[ measure ] accessibility insertion: %.1f ms\n", ms);
    EXPECT_TRUE(pump(60, [&] { return lastText("line") == "Привет, мир 🙂"; })) << lastText("line");
    const FocusContext context = reader.capture(true, false);
    ASSERT_TRUE(context.focusedElement);
    EXPECT_EQ(context.focusedElement->text(), "Привет, мир 🙂") << "read back through the accessibility bus";
    // The caret sits after the text counted in UTF-16: "Привет" 6, ", " 2, "мир" 3, a space 1 and
    // the emoji as a surrogate pair 2 make 14.
    EXPECT_EQ(context.focusedElement->caretOffset(), 14) << "UTF-16 units";

    // The second insertion goes at the caret left by the first, so the field reads the two texts
    // joined.
    EXPECT_EQ(insert(" ещё", InsertionMethod::accessibility, ms), InsertionOutcome::inserted());
    EXPECT_TRUE(pump(60, [&] { return lastText("line") == "Привет, мир 🙂 ещё"; })) << lastText("line");
    // Neither insertion replaced the user's copy.
    EXPECT_EQ(clipboard->text(), "мой буфер");
}

TEST_F(DesktopInsertionTest, PasteLandsInTheFieldAndTheUsersClipboardComesBack)
{
    userCopies("старый буфер");
    focus("edit");
    double ms = 0;
    EXPECT_EQ(insert("Вставка через буфер", InsertionMethod::paste, ms), InsertionOutcome::inserted());
    std::printf("[ measure ] paste with its waits: %.1f ms\n", ms);
    EXPECT_TRUE(pump(60, [&] { return lastText("edit").find("Вставка через буфер") != std::string::npos; }))
        << lastText("edit");
    // Paste goes through the clipboard, so the user's copy must be put back afterwards; it is
    // waited for in case the restore lands after the outcome.
    EXPECT_TRUE(pump(60, [&] { return clipboard->text() == "старый буфер"; })) << clipboard->text().value_or("none");
}

TEST_F(DesktopInsertionTest, PasswordFieldGetsNothingAndTheClipboardHoldsTransientText)
{
    userCopies("пользовательский");
    focus("password");
    // Earlier lines are dropped so an empty lastText means no text line for the password came
    // during this test.
    lines.clear();
    double ms = 0;
    // For a password field nothing is pasted: the outcome is a copy with its message, not an
    // insertion.
    EXPECT_EQ(insert("секрет", InsertionMethod::paste, ms),
        InsertionOutcome::copied("Поле пароля — текст только скопирован"));
    pump(0.3, {});
    // A short wait gives any stray text line time to arrive before its absence is checked.
    EXPECT_EQ(lastText("password"), "") << "nothing typed into the password field";
    // The inserted text stays on the clipboard in place of the user's copy, carrying the
    // x-kde-passwordManagerHint format.
    EXPECT_EQ(clipboard->text(), "секрет");
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(QStringLiteral("x-kde-passwordManagerHint")));
}

} // namespace
} // namespace orvane
