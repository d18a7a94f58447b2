/*
 * Checks how HistoryDraft turns a job and its start time into a history record, in three cases: a
 * new record, a re-run over a stored record, and the merge with whatever is stored when the re-run
 * lands. newDictation builds a 3 s job with a mode and an application context, using the same id
 * for the record and the audio. result fills a Result with the given texts and engine. A re-run
 * keeps the earlier state as a version only when something changed and that earlier state was not
 * a failure.
 */
#include <gtest/gtest.h>

#include "app/dictation/HistoryDraft.h"

namespace orvane {
namespace {

Job newDictation()
{
    Job job;
    // 48000 samples read as 3.0 s of audio, as the first test checks.
    job.clip.samples.assign(16000 * 3, 0.1f);
    job.mode = Mode(Uuid::random(), "Письмо", Mode::Kind::raw, "", false);
    job.recordID = job.audioID = Uuid::random();
    FocusContext context;
    context.appName = "Editor";
    context.bundleID = "org.example.editor";
    job.context = context;
    return job;
}

HistoryDraft::Result result(std::string raw, std::string final, std::string engine)
{
    // The warning starts empty and the other two flags true; tests change them where needed.
    return {std::move(raw), std::move(final), std::move(engine), true, std::nullopt, true};
}

TEST(HistoryDraft, ANewDictationsRecord)
{
    const Job job = newDictation();
    const HistoryDraft draft(job, 1000);
    HistoryDraft::Result r = result("привет мир", "Привет, мир.", "whisper");
    r.warning = "предупреждение";
    // Recorded at 1002.5 for a draft begun at 1000: the date is the finish time and the processing
    // time is 2.5 s.
    const HistoryRecord record = draft.record(r, 1002.5);
    EXPECT_EQ(record.id, job.recordID);
    EXPECT_EQ(record.date, 1002.5);
    EXPECT_EQ(record.rawText, "привет мир");
    EXPECT_EQ(record.finalText, "Привет, мир.");
    EXPECT_EQ(record.engineID, "whisper");
    EXPECT_EQ(record.modeName, "Письмо");
    EXPECT_EQ(record.modeID, job.mode.id);
    EXPECT_EQ(record.appName, "Editor");
    EXPECT_EQ(record.bundleID, "org.example.editor");
    EXPECT_DOUBLE_EQ(record.audioDuration, 3.0);
    EXPECT_DOUBLE_EQ(record.processingTime, 2.5);
    EXPECT_EQ(record.audioFile, job.audioID.string() + ".wav");
    EXPECT_TRUE(record.inserted);
    EXPECT_EQ(record.warning, "предупреждение");
    // A new record has no recovery mark, no versions and no revision time.
    EXPECT_FALSE(record.recovered);
    EXPECT_FALSE(record.versions);
    EXPECT_FALSE(record.revisedAt);

    // When the audio is not to be kept, the record names no audio file.
    r.keepAudio = false;
    EXPECT_FALSE(draft.record(r, 1003).audioFile);
}

TEST(HistoryDraft, AReRunKeepsIdDateAndPushesADifferentState)
{
    Job job = newDictation();
    const HistoryRecord stored = HistoryDraft(job, 10).record(result("раз", "Раз.", "whisper"), 12);
    // Setting existing turns the next draft into a re-run of the stored record.
    job.existing = stored;
    job.context.reset(); // the history window inserts nothing
    const HistoryDraft again(job, 500);

    // Same texts, mode and engine: no version, but a new revision time.
    const HistoryRecord same = again.record(result("раз", "Раз.", "whisper"), 501);
    EXPECT_EQ(same.date, 12);
    EXPECT_FALSE(same.versions);
    EXPECT_EQ(same.revisedAt, 501);
    // 501 − 500 gives a processing time of 1 s, while the date stays at the original 12.
    EXPECT_DOUBLE_EQ(same.processingTime, 1);
    EXPECT_EQ(same.appName, "Editor") << "no context: the stored application stays";
    EXPECT_EQ(same.bundleID, "org.example.editor");

    // The texts and engine change, so the stored state ("Раз.", whisper) is pushed as the only
    // version.
    const HistoryRecord other = again.record(result("раз два", "Раз, два.", "parakeet"), 503);
    EXPECT_EQ(other.id, stored.id);
    EXPECT_EQ(other.date, 12);
    ASSERT_TRUE(other.versions);
    ASSERT_EQ(other.versions->size(), 1u);
    EXPECT_EQ(other.versions->front().finalText, "Раз.");
    EXPECT_EQ(other.versions->front().engineID, "whisper");
    EXPECT_FALSE(other.recovered);
}

TEST(HistoryDraft, AReRunLandsOnTheRecordAsStoredNowSoAnEditMadeMeanwhileBecomesItsVersion)
{
    Job job = newDictation();
    const HistoryRecord stored = HistoryDraft(job, 10).record(result("раз", "Раз.", "whisper"), 12);
    job.existing = stored;
    const HistoryRecord next = HistoryDraft(job, 500).record(result("раз", "Раз, два.", "parakeet"), 503);

    // Nothing stored meanwhile: the state as built.
    EXPECT_EQ(HistoryDraft::onStored(next, stored), next);
    // The record is gone: nothing to carry over.
    EXPECT_EQ(HistoryDraft::onStored(next, std::nullopt), next);

    // The user saved an edit while the re-run ran.
    HistoryRecord edited = stored;
    edited.finalText = "Раз (исправлено).";
    // The edit saved meanwhile becomes the version, not the state the re-run began from, while the
    // re-run's text stays final.
    const HistoryRecord landed = HistoryDraft::onStored(next, edited);
    EXPECT_EQ(landed.finalText, "Раз, два.");
    ASSERT_TRUE(landed.versions);
    ASSERT_EQ(landed.versions->size(), 1u);
    EXPECT_EQ(landed.versions->front().finalText, "Раз (исправлено).");
    EXPECT_EQ(landed.revisedAt, 503);
}

TEST(HistoryDraft, AFailedFirstStateIsNoVersion)
{
    Job job = newDictation();
    // A failed first state: no texts, the first flag false and a warning.
    HistoryDraft::Result failed{"", "", "whisper", false, std::string("Нет связи"), true};
    job.existing = HistoryDraft(job, 0).record(failed, 1);
    const HistoryRecord retried = HistoryDraft(job, 5).record(result("да", "Да.", "whisper"), 6);
    // The failed state is not kept as a version, yet the retry still gets a revision time and
    // drops the old warning.
    EXPECT_FALSE(retried.versions);
    EXPECT_EQ(retried.revisedAt, 6);
    EXPECT_EQ(retried.warning, std::nullopt);
}

} // namespace
} // namespace orvane
