/*
 * Exercises HistoryStore's upkeep of the "Sessions" folder and its records. recoverOrphans turns
 * unnamed recent WAV files into records. purge(textDays, audioDays, now) removes old records,
 * strips audio by age and insertion state, and deletes unnamed files and folders older than three
 * days. The fixture writes recordings with a chosen modification time, so file age is controlled
 * separately from record dates. reopen builds a new store on the same folder to show which changes
 * reached the database. Later tests block or damage the database to show that a store without its
 * table touches no files.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "core/history/HistoryStore.h"
#include "core/history/SQLiteDatabase.h"
#include "core/tests/history/HistoryTestSupport.h"
#include "core/tests/support/TempFolder.h"

using namespace orvane;
using namespace orvane::test;

namespace {

constexpr double day = 86400;
constexpr double hour = 3600;
// now sits thirty days after baseDate, so records and files can be placed days in the past.
const Date now = baseDate + 30 * day;

class HistoryMaintenanceTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::unique_ptr<HistoryStore> store = std::make_unique<HistoryStore>(folder.path());

    std::filesystem::path session(const std::string& name) const { return folder / "Sessions" / name; }

    // A recording file in "Sessions" last written at `modified`.
    void recording(const std::string& name, const std::vector<std::uint8_t>& bytes, Date modified) const
    {
        // The modification time is set after writing because the write itself would set it to the
        // current time.
        writeFile(session(name), bytes);
        setModified(session(name), modified);
    }

    // A stored record of `date` whose audio file exists (written at the record's date).
    HistoryRecord withAudio(Date date, bool inserted = true)
    {
        HistoryRecord record = makeRecord(date, "Запись");
        record.inserted = inserted;
        // The file is named after the record's id and stamped with the record's date, so record
        // age and file age agree unless a test changes one.
        record.audioFile = record.id.string() + ".wav";
        recording(*record.audioFile, wavBytes(100), date);
        store->add(record);
        return record;
    }

    bool exists(const std::string& name) const { return std::filesystem::exists(session(name)); }

    HistoryStore& reopen()
    {
        // The old store is destroyed before the new one opens the same database, so later reads
        // come from what was written rather than from the old store's memory.
        store.reset();
        store = std::make_unique<HistoryStore>(folder.path());
        return *store;
    }
};

std::vector<std::uint8_t> withExtraByte(std::vector<std::uint8_t> bytes)
{
    // One byte past the given bytes, used to push a file just over the 8000-byte recovery limit.
    bytes.push_back(0);
    return bytes;
}

} // namespace

// MARK: - Recovery

TEST_F(HistoryMaintenanceTest, RecoversAnOrphanedRecordingAsARecord)
{
    // The recovered record takes its date from the file's modification time. Its duration comes
    // from the audio: 16000 samples read as 1.0 second.
    recording("orphan.wav", wavBytes(16000), now - hour); // one second of audio
    EXPECT_EQ(store->recoverOrphans(now), 1);
    auto records = store->all();
    ASSERT_EQ(records.size(), 1u);
    const HistoryRecord& r = records[0];
    EXPECT_EQ(r.date, now - hour);
    EXPECT_EQ(r.rawText, "");
    EXPECT_EQ(r.finalText, "");
    EXPECT_EQ(r.engineID, "");
    EXPECT_EQ(r.modeName, "");
    EXPECT_FALSE(r.modeID);
    EXPECT_FALSE(r.appName);
    EXPECT_DOUBLE_EQ(r.audioDuration, 1.0);
    EXPECT_EQ(r.processingTime, 0);
    EXPECT_EQ(r.audioFile, "orphan.wav");
    EXPECT_FALSE(r.inserted);
    // recovered is set to true rather than left absent, so recovered records can be told apart
    // from ordinary ones.
    EXPECT_EQ(r.recovered, true);
    EXPECT_FALSE(r.versions);
    EXPECT_FALSE(r.revisedAt);
    EXPECT_EQ(store->audioURL(r), session("orphan.wav"));

    // Running it again, in this run or the next, changes nothing.
    EXPECT_EQ(store->recoverOrphans(now), 0);
    // After a reopen and a minute later, the file is already named by the recovered record, so
    // nothing is recovered twice.
    EXPECT_EQ(reopen().recoverOrphans(now + 60), 0);
    EXPECT_EQ(store->all(), records);
}

TEST_F(HistoryMaintenanceTest, RecoversOnlyRecentReadableWavFilesAboveTheSizeLimit)
{
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        Date modified;
        bool recovered;
    };
    // A file must be over 8000 bytes, end in lower-case ".wav" exactly, and be younger than 259200
    // seconds (three days); 259199 qualifies. A modification time in the future also counts as
    // young, and content that is not WAV is skipped.
    const std::vector<Case> cases{
        {"size-8000.wav", wavBytes(3978), now - hour, false}, // 44 + 7956 bytes
        {"size-8001.wav", withExtraByte(wavBytes(3978)), now - hour, true},
        {"upper.WAV", wavBytes(8000), now - hour, false},
        {"mixed.Wav", wavBytes(8000), now - hour, false},
        {"no-suffix", wavBytes(8000), now - hour, false},
        {"wav.wav.tmp", wavBytes(8000), now - hour, false},
        {"three-days.wav", wavBytes(8000), now - 259200, false},
        {"just-younger.wav", wavBytes(8000), now - 259199, true},
        {"future.wav", wavBytes(8000), now + day, true},
        {"not-audio.wav", std::vector<std::uint8_t>(9000, 'x'), now - hour, false},
    };
    for (const auto& c : cases)
        recording(c.name, c.bytes, c.modified);
    // A directory whose name ends in ".wav" is not taken for a recording.
    std::filesystem::create_directory(session("folder.wav"));

    int expected
        = static_cast<int>(std::count_if(cases.begin(), cases.end(), [](const auto& c) { return c.recovered; }));
    EXPECT_EQ(store->recoverOrphans(now), expected);
    std::vector<std::string> named;
    for (const auto& r : store->all())
        named.push_back(*r.audioFile);
    for (const auto& c : cases)
        EXPECT_EQ(std::count(named.begin(), named.end(), c.name), c.recovered ? 1 : 0) << c.name;
    // Nothing was deleted.
    for (const auto& c : cases)
        EXPECT_TRUE(exists(c.name)) << c.name;
}

TEST_F(HistoryMaintenanceTest, LeavesRecordingsThatARecordNames)
{
    HistoryRecord record = makeRecord(now - hour, "Сохранено");
    record.audioFile = "named.wav";
    store->add(record);
    recording("named.wav", wavBytes(8000), now - hour);
    // A recording that a stored record already names is not an orphan, whatever its size or age.
    EXPECT_EQ(store->recoverOrphans(now), 0);
    EXPECT_EQ(store->all(), std::vector{record});
}

TEST_F(HistoryMaintenanceTest, RecoveryOfAMissingFolderGivesZero)
{
    std::filesystem::remove_all(folder / "Sessions");
    // A missing "Sessions" folder counts as no orphans rather than an error.
    EXPECT_EQ(store->recoverOrphans(now), 0);
}

// MARK: - Retention: records

TEST_F(HistoryMaintenanceTest, TextRetentionRemovesOlderRecordsWithAFloorOfOneDay)
{
    // Text retention below one day is raised to one day, so 0 and -5 act like 1. A record exactly
    // one day old is kept and one a second older goes. all() lists newest first.
    for (int textDays : {0, -5, 1}) {
        store->deleteAll();
        HistoryRecord old = makeRecord(now - day - 1, "Старая");
        HistoryRecord limit = makeRecord(now - day, "На границе");
        HistoryRecord fresh = makeRecord(now - hour, "Свежая");
        for (const auto& r : {old, limit, fresh})
            store->add(r);
        store->purge(textDays, 365, now);
        EXPECT_EQ(store->all(), (std::vector{fresh, limit})) << textDays;
    }
    // After the reopen the two kept records are still all there is, so the removal was written to
    // disk.
    EXPECT_EQ(reopen().all().size(), 2u);
}

// The count a shorter retention asks about is what the purge with its limit removes.
TEST_F(HistoryMaintenanceTest, CountsTheRecordsAPurgeWouldRemove)
{
    // Five records lie one second plus i hours past the one-day limit; the oldest is just over one
    // day and four hours old.
    for (int i = 0; i < 5; ++i)
        store->add(makeRecord(now - day - 1 - i * hour, "Старая " + std::to_string(i)));
    store->add(makeRecord(now - day, "На границе"));
    store->add(makeRecord(now - hour, "Свежая"));
    // countBefore counts dates strictly before its argument: the record at exactly now - day is
    // not counted, everything is before now, and nothing is thirty days old.
    EXPECT_EQ(store->countBefore(now - day), 5u);
    EXPECT_EQ(store->countBefore(now), 7u);
    EXPECT_EQ(store->countBefore(now - 30 * day), 0u);
    EXPECT_EQ(reopen().countBefore(now - day), 5u);
    // The purge with a one-day limit removes exactly the five records the count reported.
    store->purge(1, 365, now);
    EXPECT_EQ(store->countBefore(now - day), 0u);
    EXPECT_EQ(store->count(), 2u);
}

TEST_F(HistoryMaintenanceTest, ARecordRemovedByAgeLeavesItsAudioToTheFilePass)
{
    HistoryRecord recent = withAudio(now - 2 * day); // file written two days ago
    HistoryRecord ancient = withAudio(now - 40 * day);
    // Removing a record by age does not delete its audio itself. Its file now has no name in the
    // table and is left to the unnamed-file pass. That pass takes the forty-day file but keeps the
    // two-day one.
    store->purge(1, 365, now);
    EXPECT_TRUE(store->all().empty());
    EXPECT_TRUE(exists(*recent.audioFile));   // younger than three days
    EXPECT_FALSE(exists(*ancient.audioFile)); // unnamed and old
    // Two days later the same file is four days old and past the three-day wait.
    store->purge(1, 365, now + 2 * day);
    EXPECT_FALSE(exists(*recent.audioFile));
}

// MARK: - Retention: audio

TEST_F(HistoryMaintenanceTest, AudioRetentionFollowsAgeInsertionAndRecovery)
{
    struct Case {
        const char* what;
        Date date;
        bool inserted;
        bool recovered;
        int audioDays;
        bool keepsAudio;
    };
    // Inserted records keep audio for audioDays, counting exactly audioDays as still kept; 0
    // removes it at once. A record that was not inserted keeps its audio for under three days even
    // when audioDays is 0, and loses it at eight days with a seven-day limit. A recovered record
    // keeps its audio at twenty days even with 0.
    const Case cases[] = {
        {"inserted, audio kept 0 days", now - hour, true, false, 0, false},
        {"not inserted, an hour old", now - hour, false, false, 0, true},
        {"not inserted, exactly three days", now - 259200, false, false, 0, false},
        {"not inserted, a second younger", now - 259199, false, false, 0, true},
        {"inserted, 8 of 7 days", now - 8 * day, true, false, 7, false},
        {"inserted, 6 of 7 days", now - 6 * day, true, false, 7, true},
        {"inserted, exactly 7 days", now - 7 * day, true, false, 7, true},
        {"not inserted, 8 of 7 days", now - 8 * day, false, false, 7, false},
        {"recovered, audio kept 0 days", now - 20 * day, false, true, 0, true},
    };
    for (const auto& c : cases) {
        HistoryRecord record = makeRecord(c.date, "Запись");
        record.inserted = c.inserted;
        if (c.recovered)
            record.recovered = true;
        record.audioFile = record.id.string() + ".wav";
        recording(*record.audioFile, wavBytes(100), c.date);
        store->add(record);
        // A 365-day text limit keeps every record, so only audio retention acts.
        store->purge(365, c.audioDays, now);
        auto stored = store->record(record.id);
        ASSERT_TRUE(stored) << c.what;
        EXPECT_EQ(stored->audioFile.has_value(), c.keepsAudio) << c.what;
        EXPECT_EQ(exists(*record.audioFile), c.keepsAudio) << c.what;
        // The reopened record must match, so the cleared audioFile was written to the row.
        EXPECT_EQ(reopen().record(record.id), stored) << c.what;
    }
}

TEST_F(HistoryMaintenanceTest, ANotInsertedRecordLosesItsAudioAtTheFirstPurgeAfterThreeDays)
{
    HistoryRecord record = withAudio(now - hour, false);
    // With audioDays 0, a record that was not inserted keeps its hour-old audio. At the purge
    // three days later it is past three days, so the file goes and the record's audioFile is
    // cleared.
    store->purge(30, 0, now);
    EXPECT_TRUE(exists(*record.audioFile));
    store->purge(30, 0, now + 3 * day);
    EXPECT_FALSE(exists(*record.audioFile));
    EXPECT_FALSE(store->record(record.id)->audioFile);
}

// A history whose audio is past its retention loses every recording in one
// purge; records past the text retention go with theirs, also when the files
// are younger than the three days the file pass waits for.
TEST_F(HistoryMaintenanceTest, APurgeTakesTheAudioOfAWholeHistory)
{
    std::vector<HistoryRecord> kept, old;
    for (int i = 0; i < 12; ++i) {
        kept.push_back(withAudio(now - 5 * day - i * hour));
        old.push_back(withAudio(now - 40 * day - i * hour));
        // The old records' files are re-stamped an hour old, so only the record's removal, not the
        // file pass, can delete them.
        setModified(session(*old.back().audioFile), now - hour);
    }
    // Records at five days lose audio to the three-day limit; those at forty days pass the
    // thirty-day text limit and are removed with their files.
    store->purge(30, 3, now);
    ASSERT_EQ(store->count(), kept.size());
    for (const auto& r : kept) {
        EXPECT_FALSE(exists(*r.audioFile));
        EXPECT_FALSE(store->record(r.id)->audioFile);
        EXPECT_FALSE(reopen().record(r.id)->audioFile);
    }
    for (const auto& r : old)
        EXPECT_FALSE(exists(*r.audioFile));
    EXPECT_FALSE(store->storageError());
    EXPECT_EQ(reopen().count(), kept.size());
}

// When the rows cannot be written the records lose their audio in memory, and
// the rows follow with the next write that succeeds.
TEST_F(HistoryMaintenanceTest, AudioRemovedWhileTheTableRefusesWritesReachesItLater)
{
    std::vector<HistoryRecord> records;
    for (int i = 0; i < 3; ++i)
        records.push_back(withAudio(now - 5 * day - i * hour));
    // The trigger aborts every insert into records, so the store's writes of the changed rows fail
    // while file deletion still happens.
    SQLiteDatabase(folder / "history.sqlite")
        .execute("CREATE TRIGGER block BEFORE INSERT ON records BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    store->purge(30, 3, now);
    ASSERT_TRUE(store->storageError());
    for (const auto& r : records) {
        EXPECT_FALSE(exists(*r.audioFile));
        // In memory the records already lack audio even though their rows still name the files.
        EXPECT_FALSE(store->record(r.id)->audioFile);
    }
    SQLiteDatabase(folder / "history.sqlite").execute("DROP TRIGGER block");
    // A write that succeeds after the trigger is dropped also writes the held-back rows, as the
    // reopen below shows.
    store->add(makeRecord(now, "Новая"));
    for (const auto& r : records)
        EXPECT_FALSE(reopen().record(r.id)->audioFile);
}

TEST_F(HistoryMaintenanceTest, AudioRetentionNeverTouchesFilesOutsideSessions)
{
    writeFile(folder / "victim.wav", "keep me");
    HistoryRecord record = makeRecord(now - 10 * day, "Запись");
    // The name climbs out of "Sessions"; purge clears the field but deletes nothing outside that
    // folder.
    record.audioFile = "../victim.wav";
    store->add(record);
    store->purge(365, 0, now);
    EXPECT_TRUE(std::filesystem::exists(folder / "victim.wav"));
    EXPECT_FALSE(store->record(record.id)->audioFile);
}

// MARK: - Retention: unnamed files

TEST_F(HistoryMaintenanceTest, RemovesOnlyUnnamedFilesOlderThanThreeDays)
{
    // A file a record names survives the file pass at any age.
    HistoryRecord kept = withAudio(now - 100 * day); // ancient file, but a record names it
    recording("old-orphan.wav", wavBytes(10), now - 259201);
    recording("old-other.txt", {'x'}, now - 10 * day);
    // Exactly 259200 seconds is kept and 259201 removed: unnamed files go only once strictly older
    // than three days, whatever their extension.
    recording("edge.wav", wavBytes(10), now - 259200);
    recording("in-progress.wav", wavBytes(10), now - 5); // a recording being written now
    store->purge(365, 365, now);
    EXPECT_TRUE(exists(*kept.audioFile));
    EXPECT_FALSE(exists("old-orphan.wav"));
    EXPECT_FALSE(exists("old-other.txt"));
    EXPECT_TRUE(exists("edge.wav"));
    EXPECT_TRUE(exists("in-progress.wav"));
}

TEST_F(HistoryMaintenanceTest, AStoreThatCouldNotLoadItsTableNeitherRecoversNorRemovesFiles)
{
    HistoryRecord record = withAudio(now - 100 * day);
    HistoryRecord fresh = withAudio(now - hour); // its recording is recent enough to be recovered
    recording("old-orphan.wav", wavBytes(10), now - 10 * day);
    store.reset();
    {
        // Another program holds the database longer than the busy time-out.
        SQLiteDatabase other(folder / "history.sqlite");
        other.execute("PRAGMA locking_mode=EXCLUSIVE");
        other.execute("BEGIN EXCLUSIVE");
        recording("recent-orphan.wav", wavBytes(8000), now - hour);
        // The exclusive lock keeps the new store from loading its table, so it sets storageError
        // and sees no records. Without knowing which files are named, it recovers none, although
        // recent-orphan.wav qualifies, and deletes none, not even the ten-day orphan.
        HistoryStore& blocked = reopen();
        EXPECT_EQ(blocked.recoverOrphans(now), 0);
        blocked.purge(365, 365, now);
        ASSERT_TRUE(blocked.storageError());
        EXPECT_TRUE(blocked.all().empty());
        EXPECT_TRUE(exists(*record.audioFile));
        EXPECT_TRUE(exists(*fresh.audioFile));
        EXPECT_TRUE(exists("old-orphan.wav"));
        // The blocked store is closed while the lock is still held, so the next reopen starts a
        // fresh load once the lock is gone.
        store.reset();
    }
    EXPECT_EQ(reopen().record(record.id), record);
    // The one recovered file is recent-orphan.wav; fresh's recording is named by its record.
    EXPECT_EQ(store->recoverOrphans(now), 1); // with the table loaded, orphans become records
    store->purge(365, 365, now);              // and old unnamed files go
    EXPECT_TRUE(exists(*record.audioFile));
    EXPECT_FALSE(exists("old-orphan.wav"));
}

// Unnamed folders inside "Sessions" go with their content once nothing in
// them has changed for three days; symbolic links are removed, never followed.
TEST_F(HistoryMaintenanceTest, OldUnnamedFoldersGoWithTheirContentWithoutFollowingLinks)
{
    const Date old = now - 10 * day;
    const auto outside = folder / "outside";
    std::filesystem::create_directories(outside / "deep");
    writeFile(outside / "deep" / "precious.wav", wavBytes(10));

    // An old folder, two levels deep, with a link out of "Sessions" inside.
    std::filesystem::create_directories(session("stray/nested"));
    // Everything inside is written before the folders and the link are stamped old, because adding
    // entries updates a folder's modification time.
    recording("stray/inner.wav", wavBytes(10), old);
    recording("stray/nested/more.txt", {'x'}, old);
    // The link points out of "Sessions"; removing the folder must delete the link itself and leave
    // its target.
    std::filesystem::create_directory_symlink(outside, session("stray/link-out"));
    setModified(session("stray/link-out"), old);
    setModified(session("stray/nested"), old);
    setModified(session("stray"), old);

    // An old folder that still holds a file written an hour ago.
    std::filesystem::create_directory(session("busy"));
    // The folder is old but holds an hour-old file, so its newest content keeps the whole folder.
    recording("busy/recording.wav", wavBytes(10), now - hour);
    setModified(session("busy"), old);

    // An old link at the top that points at a folder outside.
    std::filesystem::create_directory_symlink(outside / "deep", session("top-link"));
    setModified(session("top-link"), old);

    // An old folder that a record names.
    HistoryRecord named = makeRecord(now - hour, "Запись");
    // audioFile may name a folder, and a named folder stays however old it is.
    named.audioFile = "named-folder";
    store->add(named);
    std::filesystem::create_directory(session("named-folder"));
    recording("named-folder/inner.wav", wavBytes(10), old);
    setModified(session("named-folder"), old);

    store->purge(365, 365, now);
    // symlink_status checks the entry itself, so a dangling or removed link is not confused with
    // its target.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(session("stray"))));
    EXPECT_TRUE(exists("busy/recording.wav"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(session("top-link"))));
    EXPECT_TRUE(exists("named-folder/inner.wav"));
    EXPECT_TRUE(std::filesystem::exists(outside / "deep" / "precious.wav"));
}

TEST_F(HistoryMaintenanceTest, AudioOfARowThatCannotBeReadIsKept)
{
    HistoryRecord record = withAudio(now - 100 * day);
    {
        // The store is closed before the row is edited directly, and the edited row is only read
        // by the next store.
        store.reset();
        SQLiteDatabase db(folder / "history.sqlite");
        json::Value document = record.toJson();
        document["date"] = "2025-03-01T09:30:00.5Z"; // a form this version cannot read
        std::string text = json::dump(document);
        db.execute("UPDATE records SET json = ? WHERE id = ?",
            {SQLiteDatabase::Blob(text.begin(), text.end()), record.id.string()});
    }
    HistoryStore& next = reopen();
    EXPECT_TRUE(next.all().empty());
    // The row that cannot be read still stops its file from being recovered, and purge keeps the
    // file it might name.
    EXPECT_EQ(next.recoverOrphans(now - 100 * day + hour), 0);
    next.purge(365, 365, now);
    EXPECT_TRUE(exists(*record.audioFile));
}

TEST_F(HistoryMaintenanceTest, RecoveredRecordsBehaveLikeOthersOnceRemoved)
{
    recording("orphan.wav", wavBytes(8000), now - hour);
    ASSERT_EQ(store->recoverOrphans(now), 1);
    Uuid id = store->all()[0].id;
    // Deleting a recovered record also deletes its recording, as for any other record.
    store->deleteRecord(id);
    EXPECT_FALSE(exists("orphan.wav"));
}
