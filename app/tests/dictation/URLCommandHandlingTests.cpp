/*
 * Runs URLCommandHandling::handle against a FakeTarget that logs each call as a short string and
 * moves its own DictationState, so each test compares the handler's call sequence with an expected
 * list. The fixture turns URL control on and takes the last mode from the default settings as a
 * mode that can be named. The tests cover the refusal when URL control is off, every command in
 * every state, mode lookup that ignores case, the sender message, unknown modes and the escaping
 * of untrusted text. The last test calls UntrustedText::sanitized directly with a table of inputs
 * and character limits.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/dictation/URLCommandHandling.h"
#include "app/dictation/UntrustedText.h"
#include "app/tests/dictation/LogCapture.h"

namespace orvane {
namespace {

// Records every call, and moves its own state the way the controller would.
class FakeTarget final : public URLCommandTarget {
public:
    // state() returns current. stop moves it to processing, cancel to idle and start to recording,
    // which is how the handler sees the effect of its own calls.
    DictationState current = DictationState::idle;
    AppSettings stored;
    std::vector<std::string> calls;
    // When set, start leaves the state idle, so the handler sees that the start did not take.
    bool startFails = false;

    DictationState state() const override { return current; }
    AppSettings settings() const override { return stored; }
    void stop() override
    {
        calls.push_back("stop");
        current = DictationState::processing;
    }
    void togglePause() override { calls.push_back("togglePause"); }
    void cancel(bool silent) override
    {
        calls.push_back(silent ? "cancel(silent)" : "cancel");
        current = DictationState::idle;
    }
    void switchMode(const Uuid& id) override { calls.push_back("switchMode(" + id.string() + ")"); }
    void start(std::optional<Uuid> mode, bool byHotkey) override
    {
        // Records the mode's id, or "-" without one, and marks calls made by hotkey.
        calls.push_back(std::string("start(") + (mode ? mode->string() : "-") + (byHotkey ? ", hotkey)" : ")"));
        if (!startFails)
            current = DictationState::recording;
    }
    void showError(const std::string& text, bool canRetry) override
    {
        calls.push_back("error(" + text + (canRetry ? ", retry)" : ")"));
    }
    void showMessage(const std::string& text) override { calls.push_back("message(" + text + ")"); }
    void activateApplication() override { calls.push_back("activate"); }
    void openWindow(const std::string& id) override { calls.push_back("open(" + id + ")"); }
};

class URLCommandHandlingTest : public ::testing::Test {
protected:
    URLCommandHandlingTest()
    {
        target.stored.general.allowURLControl = true;
        // Copies the last default mode, which the tests use by name or by id.
        letter = target.stored.modes.list.back();
    }
    FakeTarget target;
    Mode letter{Uuid(), "", Mode::Kind::raw, "", false};
    test::LogCapture log;
};

// With URL control off, one refusal line is logged and no call reaches the target.
TEST_F(URLCommandHandlingTest, SwitchedOffLogsTheRefusalAndDoesNothing)
{
    target.stored.general.allowURLControl = false;
    URLCommandHandling::handle(target, URLCommand::toggle(), std::string("Terminal"));
    EXPECT_TRUE(target.calls.empty());
    EXPECT_EQ(log.lines(),
        std::vector<std::string>{"Ссылка orvane:// пропущена — управление ссылками выключено в настройках"});
}

// Stop, pause and cancel act only while recording; settings activates the app and opens the window
// in both listed states. Toggle starts when idle, stops when recording and does nothing while
// processing. Start with a name switches the mode while recording, and start with the id string
// finds the same mode. Without a sender, each command logs exactly one line with "?" as the
// source.
TEST_F(URLCommandHandlingTest, EachCommandInEachState)
{
    using S = DictationState;
    const std::string id = letter.id.string();
    const struct {
        URLCommand command;
        S state;
        std::vector<std::string> calls;
    } cases[] = {
        {URLCommand::stop(), S::idle, {}},
        {URLCommand::stop(), S::recording, {"stop"}},
        {URLCommand::stop(), S::processing, {}},
        {URLCommand::pause(), S::idle, {}},
        {URLCommand::pause(), S::recording, {"togglePause"}},
        {URLCommand::pause(), S::processing, {}},
        {URLCommand::cancel(), S::idle, {}},
        {URLCommand::cancel(), S::recording, {"cancel"}},
        {URLCommand::cancel(), S::processing, {}},
        {URLCommand::settings(), S::idle, {"activate", "open(settings)"}},
        {URLCommand::settings(), S::recording, {"activate", "open(settings)"}},
        {URLCommand::toggle(), S::idle, {"start(-)"}},
        {URLCommand::toggle(), S::recording, {"stop"}},
        {URLCommand::toggle(), S::processing, {}},
        {URLCommand::toggle(letter.name), S::recording, {"stop"}},
        {URLCommand::toggle(letter.name), S::idle, {"start(" + id + ")"}},
        {URLCommand::start(), S::idle, {"start(-)"}},
        {URLCommand::start(), S::recording, {}},
        {URLCommand::start(), S::processing, {}},
        {URLCommand::start(letter.name), S::recording, {"switchMode(" + id + ")"}},
        {URLCommand::start(letter.name), S::processing, {}},
        {URLCommand::start(id), S::idle, {"start(" + id + ")"}},
    };
    for (const auto& c : cases) {
        target.current = c.state;
        target.calls.clear();
        // Cleared per case so the assertion below sees only this command's log line.
        log.clear();
        URLCommandHandling::handle(target, c.command, std::nullopt);
        EXPECT_EQ(target.calls, c.calls) << URLCommandHandling::textualForm(c.command) << " in state "
                                         << static_cast<int>(c.state);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0], "Ссылка orvane:// от ?: " + URLCommandHandling::textualForm(c.command));
    }
}

TEST_F(URLCommandHandlingTest, ModeNameInAnotherCaseIsFound)
{
    std::string shouted;
    for (char c : letter.name)
        shouted += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The stored name and the requested name differ only in case, and the mode is still found.
    target.stored.modes.list.back().name = "Letter";
    URLCommandHandling::handle(target, URLCommand::start("lETTER"), std::nullopt);
    EXPECT_EQ(target.calls, std::vector<std::string>{"start(" + letter.id.string() + ")"});
}

// With a sender, a successful start is followed by a message naming the sender, and the log line
// uses the sender's name in place of "?".
TEST_F(URLCommandHandlingTest, StartFromALinkNamesTheSenderInThePill)
{
    URLCommandHandling::handle(target, URLCommand::toggle(), std::string("Shortcuts"));
    EXPECT_EQ(target.calls, (std::vector<std::string>{"start(-)", "message(Запись по ссылке из «Shortcuts»)"}));
    EXPECT_EQ(log.lines().back(), "Ссылка orvane:// от Shortcuts: toggle");
}

// The start did not leave the target recording, so no sender message follows.
TEST_F(URLCommandHandlingTest, NoSenderLineWhenTheStartEndedEarly)
{
    target.startFails = true;
    URLCommandHandling::handle(target, URLCommand::toggle(), std::string("Shortcuts"));
    EXPECT_EQ(target.calls, std::vector<std::string>{"start(-)"});
}

// An unknown mode while idle is shown as an error with no retry, and nothing starts.
TEST_F(URLCommandHandlingTest, UnknownModeWhileIdleIsAnErrorAndStartsNothing)
{
    URLCommandHandling::handle(target, URLCommand::toggle("Нет такого"), std::nullopt);
    EXPECT_EQ(
        target.calls, std::vector<std::string>{"error(Режим «Нет такого» не найден — проверь название в ссылке.)"});
}

// While recording or processing, an unknown mode becomes a plain message, and the state is
// unchanged.
TEST_F(URLCommandHandlingTest, UnknownModeWhileRecordingKeepsThePillAndTheRecording)
{
    for (const auto state : {DictationState::recording, DictationState::processing}) {
        target.current = state;
        target.calls.clear();
        URLCommandHandling::handle(target, URLCommand::start("Нет такого"), std::nullopt);
        EXPECT_EQ(target.calls,
            std::vector<std::string>{"message(Режим «Нет такого» не найден — проверь название в ссылке.)"});
        EXPECT_EQ(target.current, state);
    }
}

// Both the sender and the mode carry control characters and long tails. The test requires the raw
// bytes to be gone, their escaped forms to be present, and both the error and the log line to stay
// under a length bound.
TEST_F(URLCommandHandlingTest, UntrustedTextsAreCutAndEscapedBeforeLogAndPill)
{
    const std::string source = "Evil\nApp\x1b[31m" + std::string(500, 'x');
    const std::string mode = "\xE2\x80\xAEmode\r\n" + std::string(300, 'y');
    URLCommandHandling::handle(target, URLCommand::toggle(mode), source);
    ASSERT_EQ(target.calls.size(), 1u);
    const std::string error = target.calls[0];
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(error.find("\xE2\x80\xAE"), std::string::npos);
    EXPECT_NE(error.find("\\u{202E}mode\\r\\n"), std::string::npos);
    EXPECT_LT(error.size(), 300u);
    const std::string line = log.lines().back();
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.find('\x1b'), std::string::npos);
    EXPECT_NE(line.find("Evil\\nApp\\u{1B}[31m"), std::string::npos);
    EXPECT_LT(line.size(), 400u);
}

TEST(UntrustedText, EscapesControlsRepairsBadUtf8AndCutsByCharacters)
{
    const struct {
        std::string in;
        std::size_t limit;
        std::string out;
    } cases[] = {
        {"Привет", 80, "Привет"},
        {"a\tb\nc\rd", 80, "a\\tb\\nc\\rd"},
        {"\x7f\xc2\x85", 80, "\\u{7F}\\u{85}"},
        {"ab\xff"
         "c",
            80,
            "ab\xEF\xBF\xBD"
            "c"},
        {"\xe2\x80", 80, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"Привет, мир", 6, "Привет…"},
        {"abc", 3, "abc"},
        {"", 3, ""},
        {"\xE2\x81\xA6x", 80, "\\u{2066}x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UntrustedText::sanitized(c.in, c.limit), c.out) << c.in;
}

} // namespace
} // namespace orvane
