/*
 * Tests TextInserter, which puts text into the focused field either through the accessibility
 * interface or by putting it on the clipboard, sending Ctrl+V (key 9) and later giving the user's
 * clipboard back. Because the fixture's key sender makes the application paste on Ctrl+V, the
 * field's value shows whether the text went in. Outcomes arrive through a callback into `outcome`
 * while the ManualScheduler advances, and reports land in `reports`. The static helpers are also
 * checked: restoreWaitMs, which derives the restore wait from the delay and the text, and options,
 * which builds InsertionOptions from settings, an app ID and a mode.
 */
#include "platform/input/TextInserter.h"

#include <gtest/gtest.h>

#include "core/queries/SettingsQueries.h"
#include "InputFixture.h"

namespace orvane {
namespace {

using testing::FakeDesktop;
using testing::FakeKeyboardHold;
using testing::LogCapture;
using Kind = InsertionOutcome::Kind;
using Sent = FakeKeySender::Sent;

using testing::control;
using testing::shift;
// Code 9 with Control is the key the fixture pastes on; 36 with no modifier is what the tests
// expect as Return.
const Sent ctrlV{9, control};
const Sent returnKey{36, 0};

class TextInserterTest : public ::testing::Test, public FakeDesktop {
protected:
    // The last argument records each report as a (message, tag) pair in `reports`.
    TextInserterTest()
        : inserter(reader, accessibility, clipboard, keys, queue,
            [this](std::string_view m, std::string_view g) { reports.emplace_back(m, g); })
    {
    }

    // Starts an insertion; the outcome lands in `outcome` once the queue runs.
    void start(std::string text, InsertionOptions options, std::optional<FocusContext> context = std::nullopt,
        bool verify = true)
    {
        outcome.reset();
        inserter.insert(std::move(text), context, options, verify, [this](InsertionOutcome o) { outcome = o; });
    }
    // Five seconds is more than any wait these cases reach, apart from the password clipboard. A
    // missing outcome fails the test but is turned into a failed outcome, so the caller's
    // comparison still runs.
    InsertionOutcome run(
        std::string text, InsertionOptions options, std::optional<FocusContext> context = {}, bool verify = true)
    {
        start(std::move(text), options, std::move(context), verify);
        queue.advance(5);
        EXPECT_TRUE(outcome.has_value());
        return outcome.value_or(InsertionOutcome::failed("no outcome"));
    }
    // Default options with only the restore delay set; the tests show the default method sends
    // Ctrl+V.
    static InsertionOptions paste(std::int64_t delay = 400)
    {
        InsertionOptions o;
        o.restoreDelayMs = delay;
        return o;
    }

    std::vector<std::pair<std::string, std::string>> reports;
    std::optional<InsertionOutcome> outcome;
    TextInserter inserter;
};

TEST(RestoreWait, GrowsWithTheTextWithinBounds)
{
    struct Case {
        std::int64_t delay;
        std::size_t characters;
        std::int64_t expected;
    };
    // The cases fit the delay plus one millisecond per ten characters, kept within 150 to 1000.
    // For example 400 + 1000/10 = 500, 10000 characters reach the 1000 cap, 0 + 5/10 is raised to
    // 150, 400 + 9/10 stays 400 and 100 + 600/10 = 160.
    for (const Case c :
        {Case{400, 1000, 500}, Case{400, 10000, 1000}, Case{0, 5, 150}, Case{400, 9, 400}, Case{100, 600, 160}}) {
        EXPECT_EQ(TextInserter::restoreWaitMs(c.delay, std::string(c.characters, 'a')), c.expected) << c.characters;
    }
    std::string cyrillic;
    for (int i = 0; i < 1000; ++i)
        cyrillic += "ж";
    // Each "ж" takes two bytes in UTF-8. Counting 2000 bytes would give 600, so 500 shows the
    // count is by characters.
    EXPECT_EQ(TextInserter::restoreWaitMs(400, cyrillic), 500) << "characters, not bytes";
}

TEST_F(TextInserterTest, OurOwnKeyGrabIsWaitedOutBeforeTheFocusIsRead)
{
    // While the grab holds the keyboard the application has no focused element.
    struct Case {
        const char* name;
        double focusBackAfterRelease; // seconds; negative: never
        bool released;                // else the grab outlasts the wait
        Kind expected;
    };
    for (const Case c : {Case{"focus back with the release", 0, true, Kind::inserted},
             Case{"focus back a moment after the release", 0.3, true, Kind::inserted},
             Case{"no focus after the release", -1, true, Kind::notInTextField},
             Case{"a grab that never ends", 0, false, Kind::inserted}}) {
        SCOPED_TRACE(c.name);
        FakeKeyboardHold hold;
        inserter.setKeyboardHold(&hold);
        app->focus = field;
        field->value = "Привет ";
        // The context is captured while the field has focus. Focus is then cleared, as while the
        // grab is held, so the inserter must wait rather than report no text field.
        const FocusContext context = capture();
        app->focus = nullptr;
        start("Текст", InsertionOptions{.method = InsertionMethod::accessibility}, context);
        queue.advance(1);
        EXPECT_FALSE(outcome.has_value()) << "decided while the stopping key is down";
        if (c.released)
            hold.letGo();
        else
            queue.advance(TextInserter::grabWaitSeconds - 1);
        if (c.focusBackAfterRelease >= 0) {
            queue.advance(c.focusBackAfterRelease);
            app->focus = field;
        }
        // Covers the inserter's wait for focus to return. In the "never" case focus stays null and
        // the outcome is notInTextField.
        queue.advance(TextInserter::focusReturnSeconds + 1);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(outcome->kind, c.expected);
        if (c.expected == Kind::inserted) {
            EXPECT_EQ(*field->value, "Привет Текст");
        }
    }
    // Each hold is destroyed at the end of its loop pass, so the inserter must not keep pointing
    // at one.
    inserter.setKeyboardHold(nullptr);
}

TEST_F(TextInserterTest, PasteInsertsAndGivesTheClipboardBackAfterTheWait)
{
    // With 1000 characters and delay 400, the restore wait is 500 ms (see RestoreWait).
    const std::string text(1000, 'x');
    start(text, paste(400), capture());
    queue.advance(0.029);
    EXPECT_TRUE(keys.sent.empty()) << "the paste key waits 30 ms";
    queue.advance(0.001);
    EXPECT_EQ(keys.sent, std::vector<Sent>{ctrlV});
    EXPECT_TRUE(clipboard.transient);
    // Total time is now 0.529 s and nothing has been restored. This fits a 500 ms wait counted
    // from the key at 0.03 s.
    queue.advance(0.5 - 0.001);
    EXPECT_EQ(clipboard.restores, 0) << "never before the restore wait";
    queue.advance(0.06);
    EXPECT_EQ(clipboard.contents, userClipboard);
    EXPECT_EQ(outcome, InsertionOutcome::inserted());
    EXPECT_EQ(*field->value, "Привет " + text);
}

TEST_F(TextInserterTest, RestoreWaitsForALateFetchAndNeverPastesTheOldClipboard)
{
    pasteOnKey = false;
    // Delay 0 gives the 150 ms minimum wait, and with pasteOnKey off the application never fetches
    // the clipboard.
    start("Ёжик 🦔", paste(0), capture());
    queue.advance(0.03 + 0.15 + 0.2);
    EXPECT_EQ(clipboard.restores, 0) << "the target has not taken the text yet";
    // The fetch here is the target taking the text late; the inserter's restore follows it, not
    // the fixed wait.
    EXPECT_EQ(clipboard.fetch(), "Ёжик 🦔");
    field->insertAtCaret("Ёжик 🦔");
    // No restore 49 ms after the fetch, but one by 79 ms, so the target gets a grace period after
    // fetching.
    queue.advance(0.049);
    EXPECT_EQ(clipboard.restores, 0) << "the target gets time to read the text it asked for";
    queue.advance(0.03);
    EXPECT_EQ(clipboard.contents, userClipboard);
    EXPECT_EQ(outcome, InsertionOutcome::inserted());
}

TEST_F(TextInserterTest, UnconfirmedPasteLeavesTheTextOnTheClipboardAndPressesNoReturn)
{
    LogCapture log;
    pasteOnKey = false;
    InsertionOptions options = paste();
    options.pressEnter = true;
    // Nothing fetched and the field unchanged, so the paste counts as unconfirmed. The text stays
    // for the user to paste by hand, and Return is held back.
    EXPECT_EQ(
        run("текст", options, capture()), InsertionOutcome::copied("Вставка не подтвердилась — текст скопирован"));
    EXPECT_EQ(clipboard.text(), "текст");
    EXPECT_EQ(clipboard.restores, 0);
    EXPECT_EQ(keys.sent, std::vector<Sent>{ctrlV}) << "no Return after a paste that did not happen";

    // The application fetched the text but the field does not show it.
    keys.sent.clear();
    // The application fetches on every key, yet the field shows no new text, so the paste is still
    // not confirmed.
    keys.onPost = [this](const Sent&) { clipboard.fetch(); };
    EXPECT_EQ(run("текст", options, capture()).kind, Kind::copied);
    EXPECT_EQ(keys.sent, std::vector<Sent>{ctrlV});

    // A field that cannot be read: a fetch is the only sign of a paste.
    field->value.reset();
    keys.sent.clear();
    EXPECT_EQ(run("текст", options, capture()), InsertionOutcome::inserted());
    EXPECT_EQ(keys.sent, (std::vector<Sent>{ctrlV, returnKey}));
}

TEST_F(TextInserterTest, ANewerCopyIsNeverOverwritten)
{
    start("текст", paste(), capture());
    queue.advance(0.2);
    // The newer copy comes at 0.2 s, before the restore wait ends, so the restore is skipped
    // instead of overwriting it.
    clipboard.copyElsewhere("the user's newer copy");
    queue.advance(5);
    EXPECT_EQ(clipboard.text(), "the user's newer copy");
    EXPECT_EQ(clipboard.restores, 0);
    EXPECT_EQ(outcome, InsertionOutcome::inserted());
}

TEST_F(TextInserterTest, WithoutRestoreTheTextStays)
{
    InsertionOptions options = paste();
    options.restoreClipboard = false;
    EXPECT_EQ(run("текст", options, capture()), InsertionOutcome::inserted());
    EXPECT_EQ(clipboard.text(), "текст");
    EXPECT_EQ(clipboard.restores, 0);
}

TEST_F(TextInserterTest, PasswordFieldGetsNoKeysAndTheClipboardComesBackLater)
{
    // A password role gets no keys at all. The text is only put on the clipboard, marked
    // transient, and taken back after passwordClipboardSeconds.
    field->roleName = "password text";
    const FocusContext context = capture();
    EXPECT_EQ(run("секрет", paste(), context), InsertionOutcome::copied("Поле пароля — текст только скопирован"));
    EXPECT_TRUE(keys.sent.empty());
    EXPECT_TRUE(clipboard.transient) << "clipboard managers must not keep it";
    EXPECT_EQ(clipboard.text(), "секрет");
    queue.advance(TextInserter::passwordClipboardSeconds);
    EXPECT_EQ(clipboard.contents, userClipboard);

    run("секрет", paste(), context);
    // A copy made during the password wait is left in place when the wait ends.
    clipboard.copyElsewhere("newer");
    queue.advance(TextInserter::passwordClipboardSeconds);
    EXPECT_EQ(clipboard.text(), "newer");
}

TEST_F(TextInserterTest, EmptyTextFailsAndTouchesNothing)
{
    // Empty text fails before any key is sent or the clipboard is touched.
    EXPECT_EQ(run("", paste()), InsertionOutcome::failed("Пустой текст"));
    EXPECT_TRUE(keys.sent.empty());
    EXPECT_EQ(clipboard.contents, userClipboard);
}

TEST_F(TextInserterTest, SpaceAfterUnlessReplacingTheSelection)
{
    InsertionOptions options;
    options.method = InsertionMethod::accessibility;
    options.addSpaceAfter = true;
    run("раз", options);
    EXPECT_EQ(*field->value, "Привет раз ");
    // When replacing the selection no space is appended, so "два" follows the earlier trailing
    // space directly.
    options.replaceSelection = true;
    run("два", options);
    EXPECT_EQ(*field->value, "Привет раз два");
    options.replaceSelection = false;
    // With addSpaceAfter, empty text becomes a single space, which is inserted rather than failing
    // as empty.
    EXPECT_EQ(run("", options), InsertionOutcome::inserted()) << "a lone space is still text";
}

TEST_F(TextInserterTest, FocusChecks)
{
    // Every check below compares the current focus against this one capture.
    const FocusContext start = capture();

    auto otherWindow = FakeElement::make();
    app->window = otherWindow;
    EXPECT_EQ(run("a", paste(), start), InsertionOutcome::focusMoved("Ты переключился в другое окно"));
    EXPECT_TRUE(keys.sent.empty());
    EXPECT_EQ(clipboard.contents, userClipboard);
    // Passing false for verify skips the comparison, so the text is pasted in the other window.
    EXPECT_EQ(run("a", paste(), start, false), InsertionOutcome::inserted()) << "without the check it goes in";
    app->window = window;

    apps.app->pid = 43;
    EXPECT_EQ(run("a", paste(), start), InsertionOutcome::focusMoved("Ты переключился в другое приложение"));
    apps.app->pid = 42;

    auto button = FakeElement::make();
    button->roleName = "push button";
    app->focus = button;
    // A focused element that is not a text field and no focused element give different messages.
    EXPECT_EQ(run("a", paste(), start), InsertionOutcome::notInTextField("Курсор ушёл из текстового поля"));
    app->focus = nullptr;
    EXPECT_EQ(run("a", paste(), start), InsertionOutcome::notInTextField("Курсор не в текстовом поле"));
    InsertionOptions copyOnly;
    copyOnly.method = InsertionMethod::copyOnly;
    // copyOnly needs no text field, so it succeeds with nothing focused.
    EXPECT_EQ(run("a", copyOnly, start), InsertionOutcome::copied("Скопировано в буфер обмена"));

    app->focus = button;
    apps.app->appID = "org.gnome.Nautilus";
    // With no captured context the inserter judges the current focus itself. For this app ID a
    // focused non-text element is refused, while the editor's app ID is still pasted into.
    EXPECT_EQ(run("a", paste()), InsertionOutcome::notInTextField("Курсор не в текстовом поле"))
        << "a file manager with a file selected would paste a file";
    apps.app->appID = "org.example.Editor";
    keys.sent.clear();
    EXPECT_EQ(run("a", paste(), std::nullopt), InsertionOutcome::inserted()) << "any other application is still tried";
    EXPECT_EQ(keys.sent, std::vector<Sent>{ctrlV});
}

TEST_F(TextInserterTest, AccessibilityInsertsWithoutTheClipboardAndFallsBackToPaste)
{
    LogCapture log;
    InsertionOptions options;
    options.method = InsertionMethod::accessibility;
    EXPECT_EQ(run("Ёлка 🎄", options, capture()), InsertionOutcome::inserted());
    EXPECT_EQ(*field->value, "Привет Ёлка 🎄");
    EXPECT_TRUE(keys.sent.empty());
    EXPECT_EQ(clipboard.contents, userClipboard);

    field->refusesInsert = true;
    // The refused accessibility insert falls back to paste. The fixture's Ctrl+V handler lifts the
    // refusal for the paste, and the clipboard is restored afterwards.
    EXPECT_EQ(run("снег", options, capture()), InsertionOutcome::inserted());
    EXPECT_TRUE(log.has("AX-вставка не сработала — пробую через буфер"));
    EXPECT_EQ(keys.sent, std::vector<Sent>{ctrlV});
    EXPECT_EQ(clipboard.contents, userClipboard);
}

TEST_F(TextInserterTest, CopyOnlyAndMissingAccessAndMissingKeys)
{
    InsertionOptions copyOnly;
    copyOnly.method = InsertionMethod::copyOnly;
    EXPECT_EQ(run("a", copyOnly), InsertionOutcome::copied("Скопировано в буфер обмена"));
    // Clipboard content from an explicit copy is not marked transient.
    EXPECT_FALSE(clipboard.transient) << "an explicit copy is the user's to keep";

    accessibility.trusted = false;
    // Without accessibility trust every method ends as a copy. Only the first report is checked,
    // so any repeats are not pinned down here.
    for (InsertionMethod method : allCases<InsertionMethod>()) {
        InsertionOptions options;
        options.method = method;
        EXPECT_EQ(run("b", options), InsertionOutcome::copied("Нет Универсального доступа — текст скопирован"));
        EXPECT_EQ(clipboard.text(), "b");
    }
    EXPECT_EQ(reports.front(),
        (std::pair<std::string, std::string>{
            "Вставка: нет Универсального доступа — текст только скопирован", "insert-no-accessibility"}));
    EXPECT_TRUE(keys.sent.empty());

    accessibility.trusted = true;
    // When keys cannot be sent, the paste method falls back to a copy.
    keys.possible = false;
    EXPECT_EQ(run("c", paste()), InsertionOutcome::copied("Не удалось нажать клавиши — текст скопирован"));
    EXPECT_EQ(clipboard.text(), "c");
}

TEST_F(TextInserterTest, EnterFollowsTheTextAfter120ms)
{
    InsertionOptions options = paste(0);
    options.pressEnter = true;
    // pasteWithShift adds Shift to Ctrl+V, and delay 0 keeps the restore wait at its 150 ms
    // minimum.
    options.pasteWithShift = true;
    start("ls", options, capture());
    queue.advance(0.03 + 0.15 + 0.05);
    EXPECT_EQ(keys.sent, (std::vector<Sent>{{9, control | shift}}));
    queue.advance(0.119);
    EXPECT_EQ(keys.sent.size(), 1u);
    // Return is sent between 0.349 s and 0.351 s after the start; until then only the shifted
    // paste key has gone out.
    queue.advance(0.002);
    EXPECT_EQ(keys.sent.back(), returnKey);
    queue.runPending();
    EXPECT_EQ(outcome, InsertionOutcome::inserted());
}

TEST(InsertionOptionsFor, OverridesModesAndTerminals)
{
    AppSettings settings;
    settings.insertion.addSpaceAfter = true;
    settings.insertion.restoreDelayMs = 250;
    settings.insertion.method = InsertionMethod::accessibility;

    InsertionOptions plain = TextInserter::options(settings, std::string("org.example.Editor"), nullptr);
    EXPECT_EQ(plain.method, InsertionMethod::accessibility);
    EXPECT_EQ(plain.restoreDelayMs, 250);
    EXPECT_TRUE(plain.addSpaceAfter);
    EXPECT_FALSE(plain.pressEnter);
    EXPECT_FALSE(plain.pasteWithShift);

    // This terminal app ID overrides the configured method: paste with Shift, and a 600 ms restore
    // delay instead of 250.
    InsertionOptions terminal = TextInserter::options(settings, std::string("com.apple.Terminal"), nullptr);
    EXPECT_EQ(terminal.method, InsertionMethod::paste);
    EXPECT_EQ(terminal.restoreDelayMs, 600);
    EXPECT_TRUE(terminal.pasteWithShift);

    // An override for one app ID sets the paste method, delay 100 and Enter, which applies even in
    // a mode that only inserts.
    settings.insertion.appOverrides.push_back({"org.example.Chat", "Chat", InsertionMethod::paste, 100, true});
    Mode mode = Mode::clean();
    InsertionOptions chat = TextInserter::options(settings, std::string("org.example.Chat"), &mode);
    EXPECT_TRUE(chat.pressEnter) << "the override presses Enter even for plain insert";

    mode.output = Mode::Output::insertAndSend;
    EXPECT_TRUE(TextInserter::options(settings, std::nullopt, &mode).pressEnter);
    mode.output = Mode::Output::replaceSelection;
    // replaceSelection mode sets replaceSelection and leaves Enter off.
    InsertionOptions replace = TextInserter::options(settings, std::nullopt, &mode);
    EXPECT_TRUE(replace.replaceSelection);
    EXPECT_FALSE(replace.pressEnter);
}

} // namespace
} // namespace orvane
