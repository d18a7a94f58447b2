/*
 * Drives whole dictations through the controller over the RoadTest fixture's fakes and checks each
 * end of the road: what is inserted or copied, what the overlay shows and for how long, which
 * sound plays, what history record and audio file remain, and what is logged. Most tests call
 * dictate() for a full take and then read records(), the inserter's calls, the overlay model and
 * the log. A few drive start, speak, stop and settle by hand so they can shape the audio or hold
 * queued work. Fixture state such as settings, queued outcomes and the fakes' call lists carries
 * over between the steps of one test, so looped tests reset it on each pass.
 */
#include <gtest/gtest.h>

#include "app/tests/dictation/RoadFixture.h"
#include "core/queries/CoreTexts.h"

namespace orvane {
namespace {

using test::RoadTest;
using test::textField;

TEST_F(RoadTest, AnInsertedDictationIsStoredWithItsWholeAudioAndLogged)
{
    // With learning off, the last assertion can expect that no text is watched for corrections.
    host.stored.text.learnFromCorrections = false;
    dictate(1.2);
    EXPECT_EQ(controller->state(), DictationState::idle);
    ASSERT_EQ(inserter->calls.size(), 1u);
    EXPECT_EQ(inserter->calls[0].text, "привет мир");
    EXPECT_TRUE(inserter->calls[0].verifyFocus);
    EXPECT_EQ(inserter->calls[0].context->appName, "Editor");
    EXPECT_EQ(overlay.model().phase(), Phase::hidden) << "inserted without a warning: the pill goes at once";

    const auto all = records();
    ASSERT_EQ(all.size(), 1u);
    const HistoryRecord& r = all[0];
    EXPECT_EQ(r.rawText, "привет мир");
    EXPECT_EQ(r.finalText, "привет мир");
    EXPECT_EQ(r.engineID, "local.whisper.small");
    EXPECT_TRUE(r.inserted);
    EXPECT_EQ(r.appName, "Editor");
    EXPECT_DOUBLE_EQ(r.audioDuration, 1.2);
    ASSERT_TRUE(r.audioFile);
    // The audio file is named after the record's id, so a record and its file match by name.
    EXPECT_EQ(*r.audioFile, r.id.string() + ".wav");
    // The record's file holds the whole take, not the backup's last flush.
    std::ifstream in(host.folder / *r.audioFile, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto clip = WAVEncoder::decode(bytes);
    ASSERT_TRUE(clip);
    // 1.2 s at 16000 samples a second gives 19200 samples; any fewer would mean only part of the
    // take was written.
    EXPECT_EQ(clip->samples.size(), 19200u);
    EXPECT_EQ(host.recent.size(), 1u) << "the recent list is refreshed after the save";

    // The summary line names the engine, the processing time, whether a language model was used
    // and whether the text was inserted.
    EXPECT_TRUE(log.contains("Готово · движок local.whisper.small · 0.00 с · ИИ: false · вставлено: true"));
    EXPECT_EQ(controller->lastRawText(), "привет мир");
    EXPECT_EQ(controller->lastFinalText(), "привет мир");
    EXPECT_FALSE(controller->lastUsedAI());
    EXPECT_EQ(corrections->watched.size(), 0u) << "learning from corrections is off";
}

TEST_F(RoadTest, ARewriteKeepsTheTextBeforeItAndShowsTheProcessingPhase)
{
    // With a rewrite set, the final text becomes this string while the raw text stays as
    // recognised, as the later assertions check.
    aiRewrite = "Привет, мир!";
    host.stored.text.learnFromCorrections = true;
    dictate();
    // The overlay gets the transcribing phase and then the processing phase; the processing phase
    // appears only when a text step runs, as the next test shows.
    EXPECT_TRUE(overlayCalled("update(" + std::to_string(int(Phase::transcribing)) + ")"));
    EXPECT_TRUE(overlayCalled("update(" + std::to_string(int(Phase::processing)) + ")"));
    EXPECT_EQ(inserter->calls.at(0).text, "Привет, мир!");
    EXPECT_EQ(controller->lastRawText(), "привет мир");
    EXPECT_EQ(controller->lastFinalText(), "Привет, мир!");
    EXPECT_TRUE(controller->lastUsedAI());
    EXPECT_EQ(records().at(0).rawText, "привет мир");
    EXPECT_EQ(records().at(0).finalText, "Привет, мир!");
    // Learning is on and the text was inserted, so the final, rewritten text is the one watched
    // for corrections.
    EXPECT_EQ(corrections->watched, std::vector<std::string>{"Привет, мир!"});
    EXPECT_TRUE(log.contains("Готово · движок local.whisper.small · 0.00 с · ИИ: true · вставлено: true"));
}

TEST_F(RoadTest, WithoutALanguageModelStepNoProcessingPhase)
{
    dictate();
    EXPECT_EQ(overlay.model().engineName(), EngineCatalog::info("local.whisper.small")->name);
    EXPECT_FALSE(overlay.model().isCloud());
    // Switching the active engine between takes shows that the overlay follows each take's
    // setting: local first, then cloud.
    host.stored.recognition.activeEngineID = "cloud.openai";
    dictate();
    EXPECT_EQ(overlay.model().engineName(), EngineCatalog::info("cloud.openai")->name);
    EXPECT_TRUE(overlay.model().isCloud());
    // Neither take had a language-model step, so no processing phase was ever sent.
    EXPECT_FALSE(overlayCalled("update(" + std::to_string(int(Phase::processing)) + ")"));
}

TEST_F(RoadTest, InsertionOutcomes)
{
    // Each row gives an insertion outcome and what must follow it: the record's inserted flag and
    // warning, the overlay notice with its hide delay, and any text left pending with its message.
    const struct {
        const char* what;
        InsertionOutcome outcome;
        bool copyMode;
        std::optional<std::string> warning;
        bool inserted;
        std::string notice;    // empty: none
        std::string hideAfter; // of the notice
        std::string pending;   // message of the pending text; empty: none
        bool pendingIsError;
    } cases[] = {
        {"inserted", InsertionOutcome::inserted(), false, std::nullopt, true, "", "", "", false},
        {"inserted with a warning", InsertionOutcome::inserted(), false, "нет связи", true, "нет связи", "6.0", "",
            false},
        {"copy-only method", InsertionOutcome::copied("Скопировано в буфер обмена"), false, std::nullopt, false,
            "Скопировано в буфер обмена", "3.5", "", false},
        {"copy output", InsertionOutcome::inserted(), true, std::nullopt, true, "Скопировано в буфер обмена", "3.5", "",
            false},
        {"focus moved", InsertionOutcome::focusMoved("Ты переключился в другое приложение"), false, std::nullopt, false,
            "", "", "Ты переключился в другое приложение — текст не вставлен", false},
        {"not in a text field", InsertionOutcome::notInTextField("Курсор не в текстовом поле"), false, std::nullopt,
            false, "", "", "Курсор не в текстовом поле — текст не вставлен", false},
        {"failed", InsertionOutcome::failed("Пустой текст"), false, std::nullopt, false, "", "", "Пустой текст", true},
    };
    // All rows run in one fixture, so each pass first resets every piece of state that a row
    // reads.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass gets a fresh mode; the copy row sets its output to copy, so the text goes to
        // the clipboard and not to the inserter.
        host.stored.modes.list.clear();
        Mode& mode = addMode("Режим");
        if (c.copyMode)
            mode.output = Mode::Output::copy;
        host.stored.modes.activeID = mode.id;
        host.stored.text.learnFromCorrections = true;
        inserter->calls.clear();
        // Queues this row's outcome for the inserter's next call.
        inserter->outcomes = {c.outcome};
        corrections->watched.clear();
        overlay.calls.clear();
        clipboard->contents = {};
        outcomes.clear();
        // A warning reaches the road through the recognition outcome, as a Text step that carries
        // the spoken text and the warning.
        if (c.warning)
            outcomes.push_back(
                TranscriptionStep::Text{Transcript{spoken, "local.whisper.small", {}, 0, {}}, c.warning});
        log.clear();
        controller->pending().suspend();

        dictate();
        EXPECT_EQ(controller->state(), DictationState::idle);
        // Copy output never calls the inserter; every other row makes exactly one call.
        EXPECT_EQ(inserter->calls.size(), c.copyMode ? 0u : 1u);
        if (c.copyMode) {
            EXPECT_EQ(clipboard->text(), spoken);
        }
        const HistoryRecord r = records().at(0);
        EXPECT_EQ(r.inserted, c.inserted);
        EXPECT_EQ(r.warning, c.warning);
        if (!c.notice.empty()) {
            EXPECT_EQ(overlay.model().message(), c.notice);
            EXPECT_EQ(overlay.model().phase(), Phase::notice);
            // A warning notice hides after 6.0 s and a clipboard notice after 3.5 s.
            EXPECT_TRUE(overlayCalled("hide(" + c.hideAfter + ")"));
        }
        const auto& pending = controller->pending().current();
        // Only the focus-moved, not-in-a-text-field and failed rows leave text pending. The first
        // two add that the text was not inserted; the failed row keeps the bare message and is
        // marked as an error.
        EXPECT_EQ(pending.has_value(), !c.pending.empty());
        if (pending) {
            EXPECT_EQ(pending->message, c.pending);
            EXPECT_EQ(pending->text, spoken);
            // The pending text points back at the record just stored, which ties the two together.
            EXPECT_EQ(pending->recordID, r.id);
            EXPECT_EQ(pending->isError, c.pendingIsError);
        }
        // Only the failed row logs the insertion failure, matching its isError flag.
        EXPECT_EQ(log.contains("Вставка не удалась: Пустой текст"), c.pendingIsError);
        // Only a real insertion is watched for corrections.
        EXPECT_EQ(corrections->watched.size(), c.outcome.kind == InsertionOutcome::Kind::inserted && !c.copyMode);
        // Every row, inserted or not, ends with the summary line; only its last field changes.
        EXPECT_TRUE(log.contains(std::string("Готово · движок local.whisper.small · 0.00 с · ИИ: false · вставлено: ")
            + (c.inserted ? "true" : "false")));
    }
}

TEST_F(RoadTest, WarningsOfRecognitionAndTheLastTextIssueAreJoined)
{
    // The recognition warning and the text-step issues both feed into the record's warning.
    outcomes.push_back(
        TranscriptionStep::Text{Transcript{spoken, "local.parakeet.v3", {}, 0, {}}, std::string("Whisper не скачана")});
    stepIssues = {TextIssue::aiNotConfigured(), TextIssue::aiTimedOut()};
    dictate();
    // Of the two step issues only the last one, the timeout, is joined to the recognition warning,
    // with " · " between them.
    const std::string expected = "Whisper не скачана · " + CoreTexts::text(TextIssue::aiTimedOut());
    EXPECT_EQ(records().at(0).warning, expected);
    EXPECT_EQ(overlay.model().message(), expected);
    // A warning notice hides after 6.0 s, as in the insertion table.
    EXPECT_TRUE(overlayCalled("hide(6.0)"));

    // With no recognition warning and the issues swapped, the warning is just the last issue,
    // which is now aiNotConfigured.
    outcomes.clear();
    stepIssues = {TextIssue::aiTimedOut(), TextIssue::aiNotConfigured()};
    dictate();
    EXPECT_EQ(records().at(0).warning, CoreTexts::text(TextIssue::aiNotConfigured()));
}

TEST_F(RoadTest, AudioOfAnInsertedDictationIsNotKeptWithRetentionZero)
{
    // With zero days, the audio of an inserted take is dropped at once: no file on disk and no
    // file name on the record.
    host.stored.history.audioRetentionDays = 0;
    dictate();
    HistoryRecord r = records().at(0);
    EXPECT_FALSE(r.audioFile);
    EXPECT_FALSE(std::filesystem::exists(audioFile(r.id)));

    // Text left waiting keeps its audio whatever the retention.
    inserter->outcomes = {InsertionOutcome::focusMoved("Ты переключился в другое окно")};
    dictate();
    r = records().at(0);
    ASSERT_TRUE(r.audioFile);
    EXPECT_TRUE(std::filesystem::exists(audioFile(r.id)));
}

TEST_F(RoadTest, ATakeWithoutSpeechIsKeptWithARecordAndNotRecognised)
{
    // One second at zero level: no speech is found, so the engine is never called (heard stays
    // empty), yet a record is still stored.
    dictate(1.0, 0.0f);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(overlay.model().message(), "Не слышно речи. Проверь микрофон в настройках → Звук.");
    EXPECT_TRUE(overlayCalled("hide(4.0)"));
    EXPECT_EQ(sounds.back(), "Pop") << "no error sound";
    const auto all = records();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].warning, "Не слышно речи");
    EXPECT_FALSE(all[0].inserted);
    // The take never reached recognition, so no summary line is logged.
    EXPECT_FALSE(log.contains("Готово · движок local.whisper.small · 0.00 с · ИИ: false · вставлено: false"));
}

TEST_F(RoadTest, AShortWordInALongQuietTakeIsRecognised)
{
    // The take is driven by hand to build 60.3 s of near-silence with one louder 0.3 s stretch in
    // the middle.
    controller->start(std::nullopt, false);
    main.runPending();
    recorder->speak(30, 0.0005f);
    recorder->speak(0.3, 0.05f);
    recorder->speak(30, 0.0005f);
    controller->stop();
    settle();
    // That short loud stretch is enough for the take to count as speech and be recognised once.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(inserter->calls.size(), 1u);
}

TEST_F(RoadTest, TrimmingShortensWhatTheEngineHearsNotTheFile)
{
    // 2 s of silence, 1 s at level 0.3, then 2 s of silence: a 5 s take whose speech is only the
    // middle second.
    host.stored.audio.trimSilence = true;
    controller->start(std::nullopt, false);
    main.runPending();
    recorder->speak(2, 0.0f);
    recorder->speak(1, 0.3f);
    recorder->speak(2, 0.0f);
    controller->stop();
    settle();
    ASSERT_EQ(heard.size(), 1u);
    // The engine hears more than the 1 s of speech, so some silence stays around it, but less than
    // 2 s, so the rest was cut.
    EXPECT_LT(heard[0].duration(), 2.0);
    EXPECT_GT(heard[0].duration(), 1.0);
    const HistoryRecord r = records().at(0);
    EXPECT_DOUBLE_EQ(r.audioDuration, 5.0);
    // The file keeps all 5 s: a 44-byte WAV header plus 80000 samples (5 s × 16000) of 2 bytes
    // each.
    EXPECT_EQ(std::filesystem::file_size(audioFile(r.id)), 44u + 2u * 80000u);

    host.stored.audio.trimSilence = false;
    // With trimming off, the engine hears the take at its full length.
    dictate(0.5);
    EXPECT_DOUBLE_EQ(heard.back().duration(), 0.5);
}

TEST_F(RoadTest, ARejectedTranscriptIsStoredAsRejected)
{
    // A Rejected step carries the transcript and the reason, here a known hallucination phrase.
    outcomes.push_back(TranscriptionStep::Rejected{Transcript{"Продолжение следует", "local.whisper.small", {}, 0, {}},
        "похоже на тишину (типичная фраза-галлюцинация)"});
    dictate();
    EXPECT_EQ(overlay.model().message(), "Ничего не вставлено: похоже на тишину (типичная фраза-галлюцинация).");
    EXPECT_TRUE(overlayCalled("hide(4.0)"));
    EXPECT_TRUE(inserter->calls.empty());
    const HistoryRecord r = records().at(0);
    EXPECT_EQ(r.rawText, "Продолжение следует");
    EXPECT_EQ(r.finalText, "");
    // The raw text stays in the history, the final text is empty, and the reason is stored with
    // the "Отброшено: " prefix.
    EXPECT_EQ(r.warning, "Отброшено: похоже на тишину (типичная фраза-галлюцинация)");
    EXPECT_TRUE(r.audioFile);
    EXPECT_EQ(sounds.back(), "Pop") << "no error sound";
}

TEST_F(RoadTest, AFailedTranscriptionOffersRetryAndIsStored)
{
    // A Failed step names the engine that failed, and the record keeps that engine rather than the
    // active one.
    outcomes.push_back(TranscriptionStep::Failed{"Нет подключения к интернету.", "cloud.openai"});
    dictate();
    EXPECT_EQ(overlay.model().phase(), Phase::error);
    EXPECT_EQ(overlay.model().message(), "Нет подключения к интернету.");
    EXPECT_TRUE(overlay.model().canRetry());
    // No hide(5.0) is sent: the error stays on screen while a retry is offered.
    EXPECT_FALSE(overlayCalled("hide(5.0)"));
    EXPECT_EQ(sounds.back(), "Basso");
    const HistoryRecord r = records().at(0);
    EXPECT_EQ(r.engineID, "cloud.openai");
    EXPECT_EQ(r.rawText, "");
    EXPECT_EQ(r.warning, "Нет подключения к интернету.");
    // The controller keeps the failed record's id, and the audio file remains on disk.
    EXPECT_EQ(controller->lastFailedRecordID(), r.id);
    EXPECT_TRUE(std::filesystem::exists(audioFile(r.id)));

    // The next dictation clears it.
    controller->start(std::nullopt, false);
    EXPECT_FALSE(controller->lastFailedRecordID());
    // Ends the run that was begun only to check the clearing.
    controller->cancel(true);
}

TEST_F(RoadTest, EscapeCancelsAtEveryStep)
{
    // Escape is pressed at three points: while the audio is written, during recognition and during
    // the text steps.
    enum class Stage { writingAudio, recognising, textSteps };
    for (Stage stage : {Stage::writingAudio, Stage::recognising, Stage::textSteps}) {
        SCOPED_TRACE(static_cast<int>(stage));
        inserter->calls.clear();
        // Hooks from the previous pass are cleared, so only this stage presses Escape.
        duringTranscription = nullptr;
        duringSteps = nullptr;
        const auto before = records().size();
        controller->start(std::nullopt, false);
        main.runPending();
        recorder->speak(1);
        // The backup file's stem is the take's id; it is read before stop so the end of the test
        // can check that the audio file is gone.
        const Uuid id = Uuid::parse(recorder->backupFile.stem().string()).value();
        if (stage == Stage::writingAudio)
            holdWork = true;
        if (stage == Stage::recognising)
            duringTranscription = [this] { EXPECT_TRUE(controller->escapePressed()); };
        if (stage == Stage::textSteps)
            duringSteps = [this] { EXPECT_TRUE(controller->escapePressed()); };
        controller->stop();
        settle();
        if (stage == Stage::writingAudio) {
            EXPECT_EQ(controller->state(), DictationState::processing);
            EXPECT_TRUE(controller->escapePressed());
            holdWork = false;
            // The released work then runs after the cancel and must not insert, store or keep
            // anything.
            runHeldWork();
        }
        EXPECT_EQ(controller->state(), DictationState::idle);
        EXPECT_TRUE(inserter->calls.empty()) << "nothing is inserted after Escape";
        EXPECT_EQ(records().size(), before) << "no record";
        // Cancelling deletes the take's audio, unlike quitting in the next test.
        EXPECT_FALSE(std::filesystem::exists(audioFile(id))) << "no audio file";
        EXPECT_EQ(overlay.model().phase(), Phase::hidden);
    }
}

TEST_F(RoadTest, QuittingAbandonsTheRunAndKeepsItsRecordingForTheNextStart)
{
    std::vector<bool> stopRequested; // one per recognition, as the recogniser saw it
    // This transcriber notes, for each recognition it runs, whether it was asked to stop.
    controller->setTranscriber([&](AudioClip, const AppSettings&, const std::optional<std::string>&,
                                   std::shared_ptr<LiveChunkedTranscription>, std::optional<std::vector<float>>,
                                   const TranscriptionStep::OnEngine&, std::stop_token stop) {
        stopRequested.push_back(stop.stop_requested());
        return Outcome(TranscriptionStep::Text{Transcript{spoken, "local.whisper.small", std::nullopt, 0.5, {}}, {}});
    });
    enum class Stage { writingAudio, recognising };
    for (Stage stage : {Stage::writingAudio, Stage::recognising}) {
        SCOPED_TRACE(static_cast<int>(stage));
        stopRequested.clear();
        controller->start(std::nullopt, false);
        main.runPending();
        recorder->speak(1);
        const Uuid id = Uuid::parse(recorder->backupFile.stem().string()).value();
        // Both stages hold the queued work, so the run can be abandoned part-way.
        holdWork = true;
        controller->stop();
        settle();
        if (stage == Stage::recognising) {
            // In the recognising stage the held audio write is run by hand, which queues the
            // recognition behind it.
            auto writing = std::move(held.front());
            held.erase(held.begin());
            writing();
            settle();
            ASSERT_EQ(held.size(), 1u) << "the recognition waits on the work queue";
        }
        ASSERT_EQ(controller->state(), DictationState::processing);

        // Abandoning returns to idle at once, with the overlay hidden, while queued work is still
        // pending.
        controller->abandonProcessing();
        EXPECT_EQ(controller->state(), DictationState::idle);
        EXPECT_EQ(overlay.model().phase(), Phase::hidden);
        holdWork = false;
        runHeldWork();
        // In the writing stage the held write runs after abandoning and queues no recognition. In
        // the recognising stage the queued recognition runs once, with its stop already requested.
        EXPECT_EQ(stopRequested, stage == Stage::recognising ? std::vector<bool>{true} : std::vector<bool>{})
            << "work already queued is asked to stop; nothing further is queued";
        EXPECT_TRUE(inserter->calls.empty());
        EXPECT_TRUE(records().empty()) << "no record now";
        EXPECT_TRUE(std::filesystem::exists(audioFile(id))) << "the recording stays for the recovery at the next start";
    }
}

TEST_F(RoadTest, TextTheStepsEmptiedIsNoInsertionErrorAndFilesNoReport)
{
    spoken = "эээ";
    // The text step returns an empty text, so nothing is left to insert.
    controller->setTextProcessor([](const std::string&, const Mode&, const std::optional<std::string>&,
                                     const AppSettings&, std::function<void()>, std::stop_token) {
        return StepPipeline::Result{"", {}, false, std::nullopt};
    });
    dictate();
    EXPECT_TRUE(inserter->calls.empty());
    EXPECT_FALSE(controller->pending().current());
    EXPECT_EQ(overlay.model().phase(), Phase::notice);
    EXPECT_EQ(overlay.model().message(), "Ничего не вставлено: после обработки текст пуст.");
    // An empty result is a notice, not a failure, so no logged line may begin with ERROR.
    for (const auto& line : log.leveled())
        EXPECT_NE(line.rfind("ERROR", 0), 0u) << line;
    const HistoryRecord r = records().at(0);
    EXPECT_EQ(r.rawText, "");
    EXPECT_FALSE(r.inserted);
    // Although nothing was inserted, the record keeps its audio file.
    EXPECT_TRUE(r.audioFile);
}

TEST_F(RoadTest, AFailedAudioWriteIsLoggedAndTheRoadGoesOn)
{
    // A folder that does not exist makes the audio write fail.
    host.folder = folder.path() / "no-such-folder";
    dictate();
    bool logged = false;
    for (const auto& line : log.leveled())
        logged = logged || line.rfind("ERROR Не удалось записать аудио ", 0) == 0;
    EXPECT_TRUE(logged);
    // The failed write does not stop the insertion or the record.
    EXPECT_EQ(inserter->calls.size(), 1u);
    EXPECT_EQ(records().size(), 1u);
}

TEST_F(RoadTest, TheLiveSessionAndTheWholeRecordingGoToTheRecogniser)
{
    // With a live session available, the recogniser also receives the whole recording.
    host.liveAvailable = true;
    dictate(0.8);
    ASSERT_EQ(liveRecordings.size(), 1u);
    // 0.8 s at 16000 samples a second is 12800 samples: the full take, not part of it.
    EXPECT_EQ(liveRecordings[0], 12800u);
}

} // namespace
} // namespace orvane
