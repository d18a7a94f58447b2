/*
 * Tests the controller's secondary commands against the RoadTest fixture: pasting the last text,
 * reverting a language-model rewrite, transcribing an audio file and running a mode on the
 * selected text. Each test first sets the fixture's inputs, such as history records, focus,
 * selection, a scripted rewrite or scripted insertion outcomes. It then calls one controller
 * command and drives virtual time with main.advance and settle. Only then does it check the
 * inserter's calls, the overlay model, the pending card and the stored records. CommandsTest adds
 * helpers that seed history and stage a rewritten dictation, and FileTest adds one that writes a
 * short WAV file into the fixture's folder.
 */
#include <gtest/gtest.h>

#include "app/tests/dictation/RoadFixture.h"
#include "core/queries/CoreTexts.h"
#include "platform/fake/FakeAccessibility.h"

namespace orvane {
namespace {

using test::RoadTest;
using test::textField;

// A reachable application whose focus is on `element`.
FocusContext inApp(std::string app, bool textInput, std::shared_ptr<FakeElement> element = nullptr)
{
    // Each call gets a new app element and a new focused element, so two contexts for the same
    // application still count as different fields; the revert tests rely on this.
    FocusContext c = textField(std::move(app));
    c.appElement = std::make_shared<FakeElement>();
    c.focusedElement = element ? element : std::make_shared<FakeElement>();
    c.isTextInput = textInput;
    return c;
}

// Adds helpers for seeding history and for leaving a rewritten dictation behind as the starting
// point of the revert tests.
class CommandsTest : public RoadTest {
protected:
    HistoryRecord addRecord(std::string finalText)
    {
        HistoryRecord r;
        r.id = Uuid::random();
        // Dated by the fixture's virtual clock, so records made in one test share its timeline.
        r.date = main.clock().now();
        r.finalText = std::move(finalText);
        // Inserted at the front, so the record added last is the newest; the first paste test
        // expects that one to be pasted.
        host.recent.insert(host.recent.begin(), r);
        return r;
    }
    // A dictation rewritten by the language model and inserted into `field`.
    void rewrittenInto(const FocusContext& field)
    {
        focus = field;
        // The scripted rewrite is set only for this one dictation, so lastUsedAI is true
        // afterwards.
        aiRewrite = "Привет, мир!";
        dictate();
        // Cleared again so later dictations in the same test are not rewritten.
        aiRewrite.reset();
        // The dictation's own insertion and overlay calls are dropped, leaving only what the next
        // command does for the assertions.
        inserter->calls.clear();
        overlay.calls.clear();
    }
};

// ---- Paste last ----

TEST_F(CommandsTest, PasteLastRightAfterStartUsesTheNewestRecord)
{
    addRecord("старое");
    addRecord("новое");
    // No dictation has happened yet, so the newest history record is the one pasted, with no focus
    // check.
    controller->pasteLast();
    settle();
    ASSERT_EQ(inserter->calls.size(), 1u);
    EXPECT_EQ(inserter->calls[0].text, "новое");
    EXPECT_FALSE(inserter->calls[0].verifyFocus);
    EXPECT_EQ(overlay.model().phase(), Phase::hidden) << "nothing shown after an insertion";
    // Pasting a record does not turn it into the last dictated text.
    EXPECT_FALSE(controller->lastFinalText());
}

TEST_F(CommandsTest, PasteLastPrefersTheLastDictatedTextAndDoesNothingWithout)
{
    // With no records and no dictation, nothing is pasted.
    controller->pasteLast();
    settle();
    EXPECT_TRUE(inserter->calls.empty());
    addRecord("");
    controller->pasteLast();
    settle();
    EXPECT_TRUE(inserter->calls.empty()) << "an empty text is not pasted";

    // Once a dictation has happened, its spoken text beats the record added after it.
    dictate();
    inserter->calls.clear();
    addRecord("запись");
    controller->pasteLast();
    settle();
    EXPECT_EQ(inserter->calls.at(0).text, spoken);
}

TEST_F(CommandsTest, PasteLastIntoANonTextElementWaitsAsPendingText)
{
    addRecord("текст");
    // The focused element is not a text input, so nothing is inserted and the text waits on a
    // non-error card anchored to that application.
    focus = inApp("Finder", false);
    controller->pasteLast();
    settle();
    EXPECT_TRUE(inserter->calls.empty());
    ASSERT_TRUE(controller->pending().current());
    EXPECT_EQ(controller->pending().current()->message, "Курсор не в поле ввода — текст не вставлен");
    EXPECT_FALSE(controller->pending().current()->isError);
    EXPECT_EQ(overlay.anchoredTo->appName, "Finder");
}

TEST_F(CommandsTest, PasteLastOutcomes)
{
    addRecord("текст");
    focus = FocusContext{}; // no application reached: the insertion is tried anyway
    // A scripted copied outcome shows its own message and hides after 4 seconds.
    inserter->outcomes = {InsertionOutcome::copied("Нет Универсального доступа — текст скопирован")};
    controller->pasteLast();
    settle();
    EXPECT_EQ(inserter->calls.size(), 1u);
    EXPECT_EQ(overlay.model().message(), "Нет Универсального доступа — текст скопирован");
    EXPECT_TRUE(overlayCalled("hide(4.0)"));

    // A not-in-text-field outcome leaves the text on a pending card that is flagged as an error.
    inserter->outcomes = {InsertionOutcome::notInTextField("Курсор не в текстовом поле")};
    controller->pasteLast();
    settle();
    ASSERT_TRUE(controller->pending().current());
    EXPECT_EQ(controller->pending().current()->message, "Курсор не в текстовом поле");
    EXPECT_TRUE(controller->pending().current()->isError);
}

TEST_F(CommandsTest, PasteLastOnlyWhileIdle)
{
    addRecord("текст");
    // While recording, the paste is refused; cancel ends the recording so the test finishes idle.
    controller->start(std::nullopt, false);
    controller->pasteLast();
    settle();
    EXPECT_TRUE(inserter->calls.empty());
    controller->cancel(true);
}

// ---- Revert the rewrite ----

TEST_F(CommandsTest, RevertUndoesTheRewriteWhereItWentAndPutsTheDictatedTextBack)
{
    const FocusContext field = inApp("Editor", true);
    rewrittenInto(field);
    // The undo goes out at once, but the original text is inserted only after a delay: nothing at
    // 0.14 s, and the insertion at 0.16 s.
    controller->revertAI();
    EXPECT_EQ(undos, 1);
    main.advance(0.14);
    EXPECT_TRUE(inserter->calls.empty()) << "150 ms for the undo to land";
    main.advance(0.02);
    settle();
    ASSERT_EQ(inserter->calls.size(), 1u);
    EXPECT_EQ(inserter->calls[0].text, "привет мир");
    EXPECT_FALSE(inserter->calls[0].verifyFocus);
    EXPECT_EQ(overlay.model().phase(), Phase::done);
    EXPECT_EQ(overlay.model().message(), "Возвращён исходный текст");
    EXPECT_TRUE(overlayCalled("hide(1.2)"));
    // After a revert, the dictated text is the last one and no rewrite is remembered, which is why
    // a second revert sends no undo.
    EXPECT_FALSE(controller->lastUsedAI());
    EXPECT_EQ(controller->lastFinalText(), "привет мир");

    controller->revertAI();
    main.advance(1);
    EXPECT_EQ(undos, 1) << "a second revert does nothing";
}

TEST_F(CommandsTest, RevertWithoutARewriteDoesNothing)
{
    // A plain dictation without a rewrite gives revert nothing to undo.
    focus = inApp("Editor", true);
    dictate();
    controller->revertAI();
    main.advance(1);
    EXPECT_EQ(undos, 0);
}

TEST_F(CommandsTest, RevertIsRefusedInAnotherFieldOrWhenTheRewriteWasNotInserted)
{
    rewrittenInto(inApp("Editor", true));
    // inApp makes a new focused element, so the revert is refused even though the application name
    // matches.
    focus = inApp("Editor", true); // the same application, another field
    controller->revertAI();
    main.advance(1);
    EXPECT_EQ(undos, 0);
    EXPECT_TRUE(inserter->calls.empty());
    EXPECT_EQ(overlay.model().message(), "Исходный текст не возвращён: правка ИИ вставлена в другое поле");
    EXPECT_NE(overlay.model().phase(), Phase::done);

    // A rewrite that was only copied.
    inserter->outcomes = {InsertionOutcome::copied("Поле пароля — текст только скопирован")};
    // The rewrite was only copied, never inserted, so there is nothing in the field to undo.
    rewrittenInto(inApp("Editor", true));
    controller->revertAI();
    main.advance(1);
    EXPECT_EQ(undos, 0);
    EXPECT_EQ(overlay.model().message(), "Исходный текст не возвращён: правка ИИ не была вставлена");
}

TEST_F(CommandsTest, RevertInATerminalSendsNoUndoAndSaysSo)
{
    // Ctrl+Z in a terminal would suspend the program running there.
    FocusContext byRole = inApp("xterm", true);
    // A terminal is recognised by its role or by the bundle ID of either terminal application.
    byRole.role = "terminal";
    FocusContext byApplication = inApp("Терминал", true);
    byApplication.bundleID = "com.apple.Terminal";
    FocusContext byOtherTerminal = inApp("iTerm", true);
    byOtherTerminal.bundleID = "com.googlecode.iterm2";
    for (const FocusContext& terminal : {byRole, byApplication, byOtherTerminal}) {
        // Labels any failure with the application being checked.
        SCOPED_TRACE(*terminal.appName);
        // rewrittenInto clears the inserter calls each time, while undos keeps counting across the
        // loop, so each check also covers the earlier cases.
        rewrittenInto(terminal);
        controller->revertAI();
        main.advance(1);
        settle();
        EXPECT_EQ(undos, 0);
        EXPECT_TRUE(inserter->calls.empty());
        EXPECT_EQ(overlay.model().message(), "Исходный текст не возвращён: в терминале правку ИИ отменить нельзя");
        EXPECT_NE(overlay.model().phase(), Phase::done);
    }
}

TEST_F(CommandsTest, ARevertWhoseInsertionFailsClaimsNoSuccess)
{
    const FocusContext field = inApp("Editor", true);
    rewrittenInto(field);
    // The undo is sent before the insertion fails, so undos is 1 even though the revert does not
    // succeed.
    inserter->outcomes = {InsertionOutcome::focusMoved("Ты переключился в другое окно")};
    controller->revertAI();
    main.advance(0.2);
    settle();
    EXPECT_EQ(undos, 1);
    EXPECT_NE(overlay.model().phase(), Phase::done);
    ASSERT_TRUE(controller->pending().current());
    // The original text is kept on a pending card, and the rewrite is forgotten all the same.
    EXPECT_EQ(controller->pending().current()->text, "привет мир");
    EXPECT_FALSE(controller->lastUsedAI());
}

// ---- Transcribe a file ----

class FileTest : public CommandsTest {
protected:
    // Writes half a second of audio, 8000 samples at 16000 Hz, at a constant amplitude; an
    // amplitude of 0 gives a silent file.
    std::filesystem::path writeFile(std::string name, float amplitude = 0.2f)
    {
        const auto file = folder.path() / name;
        const auto bytes = WAVEncoder::encode(AudioClip{std::vector<float>(8000, amplitude), 16000});
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file;
    }
};

TEST_F(FileTest, AFileIsRecognisedInTheRawModeAndKeptInTheHistory)
{
    // A rewrite mode is made active to show that the file ignores it and uses the raw mode.
    Mode& other = addMode("Деловой", Mode::Kind::rewrite);
    host.stored.modes.activeID = other.id;
    controller->transcribeFile(writeFile("заметка.wav"));
    // The state changes to processing right away, and the work finishes only when settle runs.
    EXPECT_EQ(controller->state(), DictationState::processing);
    settle();
    EXPECT_EQ(controller->state(), DictationState::idle);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].samples.size(), 8000u);
    EXPECT_EQ(stepsRan.back().mode, Mode::asIs().name) << "the active mode is not used";
    // A file's text is never inserted; it is offered on a card that points to its history record.
    EXPECT_TRUE(inserter->calls.empty());
    ASSERT_TRUE(controller->pending().current());
    EXPECT_EQ(controller->pending().current()->message, "Файл «заметка.wav» распознан");
    EXPECT_EQ(controller->pending().current()->text, spoken);
    // Kept where a close click cannot lose it: a record naming engine and file.
    const auto all = records();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].id, controller->pending().current()->recordID);
    EXPECT_EQ(all[0].finalText, spoken);
    EXPECT_EQ(all[0].engineID, "local.whisper.small");
    EXPECT_EQ(all[0].warning, "Из файла «заметка.wav»");
    EXPECT_FALSE(all[0].audioFile);
    EXPECT_FALSE(all[0].inserted);
    EXPECT_EQ(sounds, std::vector<std::string>{}) << "no sound";
}

TEST_F(FileTest, ASilentFileGoesToTheEngineAndItsAnswerIsShown)
{
    // The engine's answer is scripted as rejected; the reason it gives is appended to the shown
    // message, and no record is kept.
    outcomes.push_back(TranscriptionStep::Rejected{
        Transcript{"Спасибо.", "local.whisper.small", {}, 0, {}}, "похоже на тишину (типичная фраза-галлюцинация)"});
    controller->transcribeFile(writeFile("тишина.wav", 0.0f));
    settle();
    EXPECT_EQ(heard.size(), 1u) << "no speech check for files";
    EXPECT_EQ(overlay.model().message(), "В файле не найдено речи: похоже на тишину (типичная фраза-галлюцинация).");
    EXPECT_TRUE(overlayCalled("hide(4.0)"));
    EXPECT_TRUE(records().empty());
}

TEST_F(FileTest, FailuresAreErrorsWithoutRetry)
{
    // A missing file fails before any engine is called and cannot be retried.
    controller->transcribeFile(folder.path() / "нет-такого.wav");
    settle();
    EXPECT_EQ(overlay.model().phase(), Phase::error);
    // What is wrong is said once, after the card's own words.
    EXPECT_EQ(overlay.model().message(), "Не удалось открыть файл: «нет-такого.wav» не найден");
    EXPECT_FALSE(overlay.model().canRetry());
    EXPECT_TRUE(heard.empty());

    // A scripted engine failure is shown for 5 seconds with no retry, and the state returns to
    // idle.
    outcomes.push_back(TranscriptionStep::Failed{"Нет подключения к интернету.", "cloud.openai"});
    controller->transcribeFile(writeFile("a.wav"));
    settle();
    EXPECT_EQ(overlay.model().message(), "Не удалось распознать файл: Нет подключения к интернету.");
    EXPECT_FALSE(overlay.model().canRetry());
    EXPECT_TRUE(overlayCalled("hide(5.0)"));
    EXPECT_EQ(controller->state(), DictationState::idle);
}

TEST_F(FileTest, EscapeAfterTheTextStepsOffersNothing)
{
    // Escape pressed while the text steps run discards the result: no card, no record and no
    // overlay.
    duringSteps = [this] { controller->escapePressed(); };
    controller->transcribeFile(writeFile("a.wav"));
    settle();
    EXPECT_FALSE(controller->pending().current());
    EXPECT_TRUE(records().empty());
    EXPECT_EQ(overlay.model().phase(), Phase::hidden);
}

TEST_F(FileTest, EscapeWhileTheFileIsReadHidesThePillWithoutACard)
{
    controller->transcribeFile(writeFile("a.wav"));
    // Escape comes before settle, while the file is still being read, so the engine never hears it
    // and no error card appears.
    controller->escapePressed();
    settle();
    EXPECT_NE(overlay.model().phase(), Phase::error) << overlay.model().message();
    EXPECT_TRUE(overlayCalled("hide"));
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(controller->pending().current());
    EXPECT_EQ(controller->state(), DictationState::idle);
}

// ---- Run a mode on the selection ----

TEST_F(CommandsTest, NothingSelected)
{
    Mode& fix = addMode("Исправить");
    // With no selection, the user is asked to select text for the mode, and nothing is stored.
    selection.reset();
    controller->runOnSelection(fix, inApp("Editor", true));
    settle();
    EXPECT_EQ(overlay.model().message(), "Выдели текст, к которому применить «Исправить».");
    EXPECT_TRUE(overlayCalled("hide(4.0)"));
    EXPECT_TRUE(records().empty());
    EXPECT_EQ(controller->state(), DictationState::idle);
}

TEST_F(CommandsTest, TheSelectionIsReplacedAndStored)
{
    Mode& fix = addMode("Исправить", Mode::Kind::rewrite);
    // A rewrite mode that takes the selection as input; its result replaces the selection, with
    // the focus check on.
    fix.input = Mode::Input::selection;
    selection = "превет";
    aiRewrite = "Привет";
    const FocusContext field = inApp("Editor", true);
    controller->runOnSelection(fix, field);
    settle();
    ASSERT_EQ(inserter->calls.size(), 1u);
    EXPECT_EQ(inserter->calls[0].text, "Привет");
    EXPECT_TRUE(inserter->calls[0].verifyFocus);
    EXPECT_TRUE(inserter->calls[0].options.replaceSelection);
    EXPECT_EQ(stepsRan.back().appName, "Editor");
    EXPECT_EQ(overlay.model().phase(), Phase::hidden);
    // Selection runs start no correction watch, and their record has engine "text" and no audio.
    EXPECT_TRUE(corrections->watched.empty()) << "no correction watch";
    EXPECT_EQ(controller->lastRawText(), "превет");
    EXPECT_EQ(controller->lastFinalText(), "Привет");
    EXPECT_TRUE(controller->lastUsedAI());
    const auto all = records();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].engineID, "text");
    EXPECT_EQ(all[0].rawText, "превет");
    EXPECT_EQ(all[0].modeName, "Исправить");
    EXPECT_EQ(all[0].appName, "Editor");
    EXPECT_DOUBLE_EQ(all[0].audioDuration, 0);
    EXPECT_FALSE(all[0].audioFile);
    EXPECT_TRUE(all[0].inserted);

    // Revert puts the selected text back in that field.
    focus = field;
    controller->revertAI();
    // 0.2 s is past the undo delay seen in the first revert test.
    main.advance(0.2);
    settle();
    EXPECT_EQ(inserter->calls.back().text, "превет");
}

TEST_F(CommandsTest, AFailedLanguageModelStepStillReplacesAndWarns)
{
    Mode& fix = addMode("Исправить", Mode::Kind::rewrite);
    selection = "текст";
    // A timed-out language-model step still inserts the unchanged selection; its warning is shown
    // for 6 seconds and stored on the record.
    stepIssues = {TextIssue::aiTimedOut()};
    controller->runOnSelection(fix, inApp("Editor", true));
    settle();
    EXPECT_EQ(inserter->calls.at(0).text, "текст");
    EXPECT_EQ(overlay.model().message(), CoreTexts::text(TextIssue::aiTimedOut()));
    EXPECT_TRUE(overlayCalled("hide(6.0)"));
    EXPECT_EQ(records().at(0).warning, CoreTexts::text(TextIssue::aiTimedOut()));
}

TEST_F(CommandsTest, EscapeOrAnEmptiedTextLeavesTheSelectionAlone)
{
    Mode& fix = addMode("Исправить");
    selection = "текст";
    // Escape during the steps leaves the selection untouched, stores nothing and returns to idle.
    duringSteps = [this] { controller->escapePressed(); };
    controller->runOnSelection(fix, inApp("Editor", true));
    settle();
    EXPECT_TRUE(inserter->calls.empty());
    EXPECT_TRUE(records().empty());
    EXPECT_EQ(controller->state(), DictationState::idle);

    duringSteps = nullptr;
    // A processor that returns only a space counts as an emptied text, so the selection is never
    // replaced.
    controller->setTextProcessor([](const std::string&, const Mode&, const std::optional<std::string>&,
                                     const AppSettings&, std::function<void()>, std::stop_token) {
        return StepPipeline::Result{" ", {}, false, std::nullopt};
    });
    controller->runOnSelection(fix, inApp("Editor", true));
    settle();
    EXPECT_TRUE(inserter->calls.empty()) << "the selection is never replaced by nothing";
    EXPECT_EQ(overlay.model().message(), "Ничего не вставлено: после обработки текст пуст.");
}

TEST_F(CommandsTest, ASelectionModeStartedByItsHotkeyRunsOnTheSelection)
{
    Mode& fix = addMode("Исправить");
    fix.input = Mode::Input::selection;
    selection = "текст";
    // Starting a selection-input mode by its hotkey skips recording and runs the mode on the
    // selected text instead.
    controller->start(fix.id, true);
    settle();
    EXPECT_EQ(inserter->calls.size(), 1u);
    EXPECT_TRUE(recorder->calls.empty() || recorder->calls.back() != "start");
}

} // namespace
} // namespace orvane
