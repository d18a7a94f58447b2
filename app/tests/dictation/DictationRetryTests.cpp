/*
 * Checks the retry and re-run paths of the dictation controller on the RoadTest fixture. The
 * overlay's retry handler re-recognises the failed dictation's stored audio with the current
 * settings and focus and updates that same record. Without a failed record, it falls back to the
 * newest record that was not inserted. `reprocess` runs recognition again on given audio, with an
 * optional engine override, and the tests check its mode lookup, file naming, cancellation and
 * busy refusal. `reprocessText` re-runs only the text steps on the raw text. The last test uses a
 * real serial queue to show that the retry's lookup waits behind the history save.
 */
#include <gtest/gtest.h>

#include "app/tests/dictation/RoadFixture.h"
#include "core/queries/CoreTexts.h"

namespace orvane {
namespace {

using test::RoadTest;
using test::textField;

class RetryTest : public RoadTest {
protected:
    // A stored record with its audio (a second of speech) under `fileName`.
    HistoryRecord stored(std::string fileName, std::string rawText = "старый текст", bool inserted = true)
    {
        HistoryRecord r;
        r.id = Uuid::random();
        r.date = main.clock().now();
        r.rawText = rawText;
        r.finalText = rawText + ".";
        r.engineID = "local.whisper.small";
        r.modeName = "Письмо";
        r.appName = "Mail";
        r.inserted = inserted;
        r.audioDuration = 1;
        if (!fileName.empty()) {
            r.audioFile = fileName;
            const auto bytes = WAVEncoder::encode(AudioClip{std::vector<float>(16000, 0.2f), 16000});
            std::ofstream(host.folder / fileName, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        host.history().add(r);
        return r;
    }
    AudioClip second() const { return AudioClip{std::vector<float>(16000, 0.2f), 16000}; }
};

TEST_F(RetryTest, RetryAfterAFailedDictationInsertsAtTheFocusOfNowAndUpdatesTheRecord)
{
    // The queued failure makes the dictation fail. Its 1.5 s of audio is 24000 samples at 16000
    // per second, the count the retry later recognises from the stored file.
    outcomes.push_back(TranscriptionStep::Failed{"Нет подключения к интернету.", "cloud.openai"});
    dictate(1.5);
    const Uuid failed = controller->lastFailedRecordID().value();
    // The engine and focus are changed after the failure; the retry must use these current values.
    host.stored.recognition.activeEngineID = "local.parakeet.v3"; // the settings of now
    focus = textField("Notes", 200);
    inserter->calls.clear();

    overlay.model().onRetry()();
    settle();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].samples.size(), 24000u) << "the stored audio is recognised again";
    EXPECT_EQ(heardSettings[1].recognition.activeEngineID, "local.parakeet.v3");
    ASSERT_EQ(inserter->calls.size(), 1u);
    EXPECT_EQ(inserter->calls[0].context->appName, "Notes");
    const auto all = records();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].id, failed);
    EXPECT_EQ(all[0].finalText, spoken);
    EXPECT_EQ(all[0].engineID, "local.parakeet.v3");
    // The failed attempt had no text, so no earlier version is kept.
    EXPECT_FALSE(all[0].versions) << "the empty failed state is no version";
    EXPECT_TRUE(all[0].revisedAt);
    EXPECT_EQ(all[0].appName, "Notes");
    EXPECT_EQ(controller->lastFailedRecordID(), failed) << "a retry keeps pointing at the record";
}

TEST_F(RetryTest, AFailedRetryLeavesTheRecordAndOffersRetryAgain)
{
    outcomes.push_back(TranscriptionStep::Failed{"Нет связи", "cloud.openai"});
    dictate();
    const HistoryRecord before = records().at(0);
    outcomes.push_back(TranscriptionStep::Failed{"Снова нет связи", "cloud.openai"});
    overlay.model().onRetry()();
    settle();
    EXPECT_EQ(records().at(0), before);
    EXPECT_EQ(overlay.model().message(), "Снова нет связи");
    EXPECT_TRUE(overlay.model().canRetry());
}

TEST_F(RetryTest, WithoutAFailedRecordTheNewestIsRetriedOnlyWhenItWasNotInserted)
{
    stored("", "вставленный", true);
    // Moving the clock a second gives the second record a later date, so it is the newest.
    main.advance(1);
    stored(Uuid::random().string() + ".wav", "невставленный", false);
    overlay.model().onRetry()();
    settle();
    ASSERT_EQ(inserter->calls.size(), 1u);
    EXPECT_EQ(inserter->calls[0].text, spoken);

    // Now the newest record is inserted: nothing is inserted a second time.
    inserter->calls.clear();
    overlay.model().onRetry()();
    settle();
    EXPECT_TRUE(inserter->calls.empty());
    EXPECT_EQ(overlay.model().message(), "Нет сохранённой записи для повтора.");
    EXPECT_FALSE(overlay.model().canRetry());
    EXPECT_TRUE(overlayCalled("hide(5.0)"));
}

TEST_F(RetryTest, NothingToRetry)
{
    // Each case leaves nothing usable to retry: an empty history, a record with no audio file, a
    // deleted file, or a file that is not WAV. All four give the same message and recognise
    // nothing.
    enum class Case { emptyHistory, noAudioFile, fileGone, notWAV };
    for (Case c : {Case::emptyHistory, Case::noAudioFile, Case::fileGone, Case::notWAV}) {
        SCOPED_TRACE(static_cast<int>(c));
        host.history().deleteAll();
        if (c == Case::noAudioFile)
            stored("", "текст", false);
        if (c == Case::fileGone) {
            auto r = stored(Uuid::random().string() + ".wav", "текст", false);
            std::filesystem::remove(host.folder / *r.audioFile);
        }
        if (c == Case::notWAV) {
            auto r = stored(Uuid::random().string() + ".wav", "текст", false);
            std::ofstream(host.folder / *r.audioFile, std::ios::trunc) << "garbage";
        }
        // The message is cleared first so that each case's check sees only its own result.
        overlay.model().setMessage("");
        overlay.model().onRetry()();
        settle();
        EXPECT_EQ(overlay.model().message(), "Нет сохранённой записи для повтора.");
        EXPECT_EQ(overlay.model().phase(), Phase::error);
        EXPECT_TRUE(heard.empty());
    }
}

TEST_F(RetryTest, ReTranscribingWithAnotherEngineOffersTheTextAndKeepsAVersion)
{
    const HistoryRecord r = stored(Uuid::random().string() + ".wav");
    bool done = false;
    // The engine is overridden to "cloud.openai". The completion callback runs only after
    // settling. The new text is offered as pending at the bottom centre rather than inserted.
    controller->reprocess(r, second(), std::string("cloud.openai"), std::nullopt, false, [&] { done = true; });
    EXPECT_FALSE(done);
    settle();
    EXPECT_TRUE(done);
    EXPECT_EQ(overrides.back(), "cloud.openai");
    EXPECT_TRUE(inserter->calls.empty());
    EXPECT_EQ(overlay.anchoredTo, std::nullopt) << "bottom centre";
    ASSERT_TRUE(controller->pending().current());
    EXPECT_EQ(controller->pending().current()->message,
        "Распознано заново (" + EngineCatalog::info("cloud.openai")->name + ")");
    EXPECT_EQ(controller->pending().current()->recordID, r.id);
    const HistoryRecord after = records().at(0);
    EXPECT_EQ(after.id, r.id);
    EXPECT_EQ(after.date, r.date);
    EXPECT_TRUE(after.inserted) << "the stored record's mark stays";
    ASSERT_TRUE(after.versions);
    EXPECT_EQ(after.versions->at(0).engineID, "local.whisper.small");
    EXPECT_EQ(after.audioFile, r.audioFile) << "the same file is rewritten";
    // A re-run does not write the "Готово" line that a normal dictation logs.
    EXPECT_FALSE(log.contains("Готово · движок cloud.openai · 0.00 с · ИИ: false · вставлено: false"));
}

TEST_F(RetryTest, TheModeIsFoundByIdThenByNameThenTheActiveOne)
{
    // The mode is resolved by the record's mode id, then by its mode name, then falls back to the
    // active mode.
    Mode& letter = addMode("Письмо");
    Mode& active = addMode("Активный");
    host.stored.modes.activeID = active.id;
    HistoryRecord r = stored(Uuid::random().string() + ".wav");
    const Uuid letterID = letter.id;

    r.modeID = letterID;
    controller->reprocess(r, second(), std::nullopt, std::nullopt, false);
    settle();
    EXPECT_EQ(stepsRan.back().mode, "Письмо");

    r.modeID = Uuid::random(); // deleted; found by name
    controller->reprocess(r, second(), std::nullopt, std::nullopt, false);
    settle();
    EXPECT_EQ(stepsRan.back().mode, "Письмо");

    r.modeName = "Удалённый";
    controller->reprocess(r, second(), std::nullopt, std::nullopt, false);
    settle();
    EXPECT_EQ(stepsRan.back().mode, "Активный");
}

TEST_F(RetryTest, ARecordWithAnOddFileNameGetsANewFileThatNeverLeaks)
{
    // The file name is not a UUID plus ".wav". A failed re-run stores nothing and leaves only the
    // old file. A successful one writes a new UUID-named file: stripping the last four characters
    // (".wav") must parse as a UUID.
    const HistoryRecord r = stored("recording-old.wav");
    // A failed re-run stores nothing: its new file goes too.
    outcomes.push_back(TranscriptionStep::Failed{"Нет связи", "cloud.openai"});
    controller->reprocess(r, second(), std::nullopt, std::nullopt, false);
    settle();
    EXPECT_EQ(records().at(0), r);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(host.folder))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"recording-old.wav"});

    // A successful one names its new file; the old one is left alone.
    controller->reprocess(r, second(), std::nullopt, std::nullopt, false);
    settle();
    const HistoryRecord after = records().at(0);
    ASSERT_TRUE(after.audioFile);
    EXPECT_NE(*after.audioFile, "recording-old.wav");
    EXPECT_TRUE(Uuid::parse(after.audioFile->substr(0, after.audioFile->size() - 4)));
    EXPECT_TRUE(std::filesystem::exists(host.folder / *after.audioFile));
}

TEST_F(RetryTest, ACancelledReRunKeepsTheRecordAndItsFile)
{
    const HistoryRecord r = stored(Uuid::random().string() + ".wav");
    // Escape is pressed while recognition is running, which cancels the re-run and leaves the
    // record and its file untouched.
    duringTranscription = [this] { controller->escapePressed(); };
    controller->reprocess(r, second(), std::nullopt, std::nullopt, true);
    settle();
    EXPECT_EQ(records().at(0), r);
    EXPECT_TRUE(std::filesystem::exists(host.folder / *r.audioFile));
    EXPECT_TRUE(inserter->calls.empty());
}

TEST_F(RetryTest, ReRunningTheTextStepsUpdatesTheRecordInPlace)
{
    // The rewrite mode's AI output and its timeout issue are set up in advance. Only the text
    // steps run, on the stored raw text and app name. The raw text, engine, audio and date are
    // kept, while the final text, mode name and warning change and a version is added.
    Mode& formal = addMode("Деловой", Mode::Kind::rewrite);
    HistoryRecord r = stored(Uuid::random().string() + ".wav");
    aiRewrite = "Уважаемый текст.";
    stepIssues = {TextIssue::aiTimedOut()};
    bool done = false;
    controller->reprocessText(r, formal, [&] { done = true; });
    settle();
    EXPECT_TRUE(done);
    EXPECT_TRUE(heard.empty()) << "no recognition";
    EXPECT_EQ(stepsRan.back().text, "старый текст");
    EXPECT_EQ(stepsRan.back().appName, "Mail");
    const HistoryRecord after = records().at(0);
    EXPECT_EQ(after.rawText, r.rawText);
    EXPECT_EQ(after.engineID, r.engineID);
    EXPECT_EQ(after.audioFile, r.audioFile);
    EXPECT_EQ(after.date, r.date);
    EXPECT_EQ(after.finalText, "Уважаемый текст.");
    EXPECT_EQ(after.modeName, "Деловой");
    EXPECT_EQ(after.warning, CoreTexts::text(TextIssue::aiTimedOut()));
    ASSERT_TRUE(after.versions);
    EXPECT_EQ(controller->pending().current()->message, "Обработано заново: «Деловой»");
    EXPECT_EQ(host.recent.size(), 1u);

    // An empty raw text, or a busy controller: nothing.
    r.rawText.clear();
    bool again = false;
    controller->reprocessText(r, formal, [&] { again = true; });
    EXPECT_TRUE(again);
    EXPECT_EQ(controller->state(), DictationState::idle);
}

TEST_F(RetryTest, ReRunsWhileBusyDoNothing)
{
    const HistoryRecord r = stored(Uuid::random().string() + ".wav");
    // While recording, `reprocess` calls its callback straight away and recognises nothing.
    controller->start(std::nullopt, false);
    bool done = false;
    controller->reprocess(r, second(), std::nullopt, std::nullopt, true, [&] { done = true; });
    EXPECT_TRUE(done);
    controller->cancel(true);
    EXPECT_TRUE(heard.empty());
}

TEST_F(RetryTest, TheHistoryQueueKeepsSavesAndLookUpsInOrder)
{
    // The application's own queue: a retry pressed right after a failed
    // dictation finds its record, because the lookup waits behind the save.
    auto queue = std::make_shared<SerialAudioQueue>("orvane.history.test");
    DictationDeps deps = controller->deps();
    deps.historyQueue = queue;
    controller.reset();
    controller = std::make_unique<DictationController>(host, overlay, deps, main);
    controller->setTranscriber(
        [](AudioClip, const AppSettings&, const std::optional<std::string>&, std::shared_ptr<LiveChunkedTranscription>,
            std::optional<std::vector<float>>, const TranscriptionStep::OnEngine&, std::stop_token) {
            return TranscriptionStep::Outcome(TranscriptionStep::Failed{"Нет связи", "cloud.openai"});
        });
    main.advance(1);
    controller->start(std::nullopt, false);
    recorder->speak(1);
    controller->stop();
    main.runPending();
    main.runPending();
    // The retry is pressed before the queued save has run. Each `sync` drains the queue and
    // `settle` then runs the main-side follow-up: first for the save, then for the lookup, which
    // therefore finds the record and shows its failure again.
    overlay.model().onRetry()(); // before the save has been written
    queue->sync([] {});
    settle();
    queue->sync([] {});
    settle();
    EXPECT_NE(overlay.model().message(), "Нет сохранённой записи для повтора.");
    EXPECT_EQ(overlay.model().message(), "Нет связи");
}

} // namespace
} // namespace orvane
