/*
 * Tests for HistoryStore, which keeps dictation records in an SQLite file inside a folder and
 * their audio in its Sessions subfolder. Each fixture test gets a fresh temporary folder and a
 * store. reopen() stands in for the next program start. blockTable and unblockTable make table
 * writes fail and then work again, and LogCapture records what the store logs. Together they cover
 * ordering, the outline, search, marks, audio removal, failure reporting and retry, threads,
 * change notification and the one-time import of a legacy JSON file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <thread>
#include <tuple>

#include "core/common/CoreLog.h"
#include "core/history/HistoryStore.h"
#include "core/history/SQLiteDatabase.h"
#include "core/tests/history/HistoryTestSupport.h"
#include "core/tests/support/TempFolder.h"

using namespace orvane;
using namespace orvane::test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Collects core log lines for the life of the object.
class LogCapture {
public:
    // Lines can arrive from any thread that logs, so every access to lines_ goes through mutex_.
    LogCapture()
    {
        // The sink captures this, so the destructor must clear it before the object goes away, or
        // a later log call would reach a dead capture.
        CoreLog::setSink([this](CoreLog::Level level, std::string_view text) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(level, std::string(text));
        });
    }
    ~LogCapture() { CoreLog::setSink({}); }
    // Only error-level lines count. A part that appears only in lines of other levels gives false.
    bool hasError(std::string_view part) const
    {
        std::lock_guard lock(mutex_);
        return std::any_of(lines_.begin(), lines_.end(), [&](const auto& line) {
            return line.first == CoreLog::Level::error && line.second.find(part) != std::string::npos;
        });
    }

private:
    // Mutable so that the const hasError can still lock it.
    mutable std::mutex mutex_;
    std::vector<std::pair<CoreLog::Level, std::string>> lines_;
};

// Makes every write (or removal) of a record row fail until dropped.
void blockTable(const std::filesystem::path& folder, std::string_view operation)
{
    // Opens the store's own database file. The trigger name block_<operation> is what unblockTable
    // drops. RAISE(ABORT) makes each matching statement fail with 'disk is full', which the tests
    // later find inside the store's "step: " error.
    SQLiteDatabase db(folder / "history.sqlite");
    db.execute("CREATE TRIGGER block_" + std::string(operation) + " BEFORE " + std::string(operation)
        + " ON records BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
}

// Needs the same operation text as blockTable: "INSERT" drops block_INSERT.
void unblockTable(const std::filesystem::path& folder, std::string_view operation)
{
    SQLiteDatabase db(folder / "history.sqlite");
    db.execute("DROP TRIGGER block_" + std::string(operation));
}

// folder is declared before store, so it is built first and destroyed after the store, and the
// store never outlives its directory.
class HistoryStoreTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::unique_ptr<HistoryStore> store = std::make_unique<HistoryStore>(folder.path());

    // A new store object on the same folder, as at the next start.
    HistoryStore& reopen()
    {
        // The old store is destroyed before the new one opens. Its destructor gets a last try at
        // pending writes, as AFailedWriteGetsALastChanceWhenTheStoreCloses shows, so the new store
        // sees what the old one could still write.
        store.reset();
        store = std::make_unique<HistoryStore>(folder.path());
        return *store;
    }
};

} // namespace

// Building the store makes Sessions but no database. The first all() creates history.sqlite at
// user version 1 with an empty records table, and none of this counts as an error.
TEST_F(HistoryStoreTest, CreatesSessionsAtOnceAndTheDatabaseAtFirstUse)
{
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Sessions"));
    EXPECT_FALSE(std::filesystem::exists(folder / "history.sqlite"));
    EXPECT_FALSE(store->storageError());
    EXPECT_TRUE(store->all().empty());
    EXPECT_FALSE(store->storageError());
    SQLiteDatabase db(folder / "history.sqlite");
    EXPECT_EQ(db.userVersion(), 1);
    EXPECT_TRUE(db.query("SELECT json FROM records").empty());
}

// The store's folder a/b does not exist beforehand, so the constructor must create both levels.
TEST(HistoryStore, CreatesItsFolderWithMissingParents)
{
    TempFolder folder;
    HistoryStore store(folder / "a" / "b");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "a" / "b" / "Sessions"));
}

// A database made by hand, with an unrelated table, still gets the records table and user version
// 1 on the first write, and holds exactly the one added row.
TEST(HistoryStore, GivesAHandMadeDatabaseItsTable)
{
    TempFolder folder;
    {
        SQLiteDatabase db(folder / "history.sqlite");
        db.execute("CREATE TABLE other (x)");
    }
    HistoryStore store(folder.path());
    store.add(makeRecord(baseDate, "Текст"));
    EXPECT_FALSE(store.storageError());
    EXPECT_EQ(SQLiteDatabase(folder / "history.sqlite").userVersion(), 1);
    EXPECT_EQ(tableIDs(folder.path()).size(), 1u);
}

// Memory is reserved from the table's largest rowid: rowids far beyond the
// rows (rows removed, written again, or numbered by hand) only cost that.
TEST(HistoryStore, LoadsATableWhoseRowidsRunFarBeyondItsRows)
{
    // The first record goes in through the store. The second is written straight into the table
    // with a rowid near the top of the signed 64-bit range.
    TempFolder folder;
    const HistoryRecord first = makeRecord(baseDate, "Первая");
    const HistoryRecord last = makeRecord(baseDate + 60, "Последняя");
    {
        HistoryStore store(folder.path());
        store.add(first);
    }
    {
        SQLiteDatabase db(folder / "history.sqlite");
        const std::string text = json::dump(last.toJson());
        db.execute("INSERT INTO records (rowid, id, json) VALUES (9000000000000000000, ?, ?)",
            {last.id.string(), SQLiteDatabase::Blob(text.begin(), text.end())});
    }
    HistoryStore store(folder.path());
    // all() is ordered by date, so last (baseDate + 60) comes before first.
    EXPECT_EQ(finalTexts(store.all()), (std::vector<std::string>{"Последняя", "Первая"}));
    EXPECT_FALSE(store.storageError());
}

// The records are added out of date order. all() still gives newest (+120), newer (+60), older
// (+0). newest also carries versions and revisedAt, which must survive the reload for the equality
// check to hold.
TEST_F(HistoryStoreTest, KeepsRecordsNewestFirstAcrossRuns)
{
    HistoryRecord older = makeRecord(baseDate, "Первая");
    HistoryRecord newer = makeRecord(baseDate + 60, "Вторая");
    HistoryRecord newest = makeRecord(baseDate + 120, "Третья");
    newest.versions = std::vector{HistoryVersion{baseDate + 100, "r", "f", "m", std::nullopt, "e"}};
    newest.revisedAt = baseDate + 130;
    store->add(newer);
    store->add(older);
    store->add(newest);
    EXPECT_THAT(finalTexts(store->all()), ElementsAre("Третья", "Вторая", "Первая"));
    EXPECT_EQ(store->record(older.id), older);
    // An id that was never added gives an empty optional, not an error.
    EXPECT_FALSE(store->record(Uuid::random()));

    HistoryStore& next = reopen();
    EXPECT_EQ(next.all(), (std::vector{newest, newer, older}));
    EXPECT_FALSE(next.storageError());

    // The table holds one row per record, keyed by the upper-case id.
    auto ids = tableIDs(folder.path());
    EXPECT_EQ(ids.size(), 3u);
    // The row key is the same text that id.string() produces.
    EXPECT_NE(std::find(ids.begin(), ids.end(), older.id.string()), ids.end());
}

// The outline tells each record's mode, engine, words and audio as the record
// itself does, after changes and across runs, without reading the records.
TEST_F(HistoryStoreTest, TheOutlineFollowsTheRecords)
{
    // third has an empty text, mode and engine. It is deleted later, so the outline must drop it.
    // After the update, first has 5 words ("раз два три четыре пять") and mode "Письмо". The
    // outline must report those values, not the ones it had when added.
    HistoryRecord first = makeRecord(baseDate + 10, "раз два три");
    HistoryRecord second = makeRecord(baseDate + 20, "четыре");
    second.modeName = "Письмо";
    second.engineID = "cloud.one";
    second.audioDuration = 12.5;
    HistoryRecord third = makeRecord(baseDate + 30, "");
    third.modeName.clear();
    third.engineID.clear();
    for (const auto& r : {first, second, third})
        store->add(r);
    first.finalText = "раз два три четыре пять";
    first.modeName = "Письмо";
    store->update(first);
    store->deleteRecord(third.id);

    // Both lambdas build the same tuple rows, one from full records and one from outline entries.
    // Mode and engine are read through outline.modeName(e) and outline.engineID(e), not taken from
    // the entry directly.
    auto expected = [](const std::vector<HistoryRecord>& records) {
        std::vector<std::tuple<Uuid, Date, std::string, std::string, std::uint32_t, double>> rows;
        for (const auto& r : records)
            rows.emplace_back(r.id, r.date, r.modeName, r.engineID, static_cast<std::uint32_t>(r.wordCount()),
                r.audioDuration);
        return rows;
    };
    auto outlined = [](const HistoryOutline& outline) {
        std::vector<std::tuple<Uuid, Date, std::string, std::string, std::uint32_t, double>> rows;
        for (const auto& e : outline.entries)
            rows.emplace_back(e.id, e.date, outline.modeName(e), outline.engineID(e), e.words, e.audioDuration);
        return rows;
    };
    // second (+20) comes before first (+10). The second check shows the outline keeps the same
    // order as all().
    EXPECT_EQ(outlined(store->outline()), expected({second, first}));
    EXPECT_EQ(outlined(store->outline()), expected(store->all()));
    EXPECT_EQ(outlined(reopen().outline()), expected({second, first}));
}

// The second add has the same id, so the store keeps one record with the newer text and date, both
// in memory and after reopening.
TEST_F(HistoryStoreTest, AddingAnExistingIdReplacesTheRecord)
{
    HistoryRecord record = makeRecord(baseDate, "Старый");
    store->add(record);
    record.finalText = "Новый";
    record.date = baseDate + 500;
    store->add(record);
    EXPECT_THAT(finalTexts(store->all()), ElementsAre("Новый"));
    EXPECT_THAT(finalTexts(reopen().all()), ElementsAre("Новый"));
}

// Two damaged rows are slipped into the table: X holds text that is not JSON, and Y holds valid
// JSON without its "inserted" field. Loading skips both without setting storageError.
TEST_F(HistoryStoreTest, SkipsADamagedRowWithoutLosingTheOthers)
{
    HistoryRecord a = makeRecord(baseDate, "Первая");
    HistoryRecord b = makeRecord(baseDate + 1, "Вторая");
    store->add(a);
    store->add(b);
    {
        SQLiteDatabase db(folder / "history.sqlite");
        std::string broken = R"({"id":"not json)";
        db.execute("INSERT INTO records (id, json) VALUES (?, ?)",
            {std::string("X"), SQLiteDatabase::Blob(broken.begin(), broken.end())});
        json::Value unreadable = makeRecord(baseDate, "x").toJson();
        unreadable.erase("inserted");
        db.execute("INSERT INTO records (id, json) VALUES (?, ?)", {std::string("Y"), json::dump(unreadable)});
    }
    HistoryStore& next = reopen();
    EXPECT_EQ(next.all(), (std::vector{b, a}));
    EXPECT_FALSE(next.storageError());
    next.add(makeRecord(baseDate + 2, "Третья"));
    // The count is 2 good rows, 2 damaged rows and 1 new row, so loading and the later write leave
    // the damaged rows in place.
    EXPECT_EQ(tableIDs(folder.path()).size(), 5u); // the damaged rows stay in the table
}

// markInserted works whether the record exists yet or not. A mark made before add is held and
// applied when the record arrives. A given app name replaces appName, and a nullopt keeps the
// record's own value (the same for bundleID).
TEST_F(HistoryStoreTest, MarkInsertedNowOrWhenTheRecordArrives)
{
    HistoryRecord record = makeRecord(baseDate, "Текст");
    record.inserted = false;
    record.appName = "Почта";
    record.bundleID = "org.example.mail";

    HistoryRecord early = record;
    early.id = Uuid::random();
    store->markInserted(early.id, "Редактор", std::nullopt);
    // A mark on its own creates no record.
    EXPECT_FALSE(store->record(early.id));
    store->add(early);
    auto stored = store->record(early.id);
    EXPECT_TRUE(stored->inserted);
    EXPECT_EQ(stored->appName, "Редактор");
    EXPECT_EQ(stored->bundleID, "org.example.mail");

    HistoryRecord unnamed = record;
    unnamed.id = Uuid::random();
    // With both names nullopt, only inserted becomes true, and appName stays "Почта".
    store->markInserted(unnamed.id, std::nullopt, std::nullopt);
    store->add(unnamed);
    EXPECT_TRUE(store->record(unnamed.id)->inserted);
    EXPECT_EQ(store->record(unnamed.id)->appName, "Почта");

    store->add(record);
    // Marking a stored record changes it at once and is saved: the reopened store sees inserted
    // and the new bundleID.
    store->markInserted(record.id, std::nullopt, "org.example.editor");
    EXPECT_TRUE(reopen().record(record.id)->inserted);
    EXPECT_EQ(store->record(record.id)->appName, "Почта");
    EXPECT_EQ(store->record(record.id)->bundleID, "org.example.editor");

    // A mark is used once.
    HistoryRecord again = early;
    again.inserted = false;
    store->add(again);
    EXPECT_FALSE(store->record(early.id)->inserted);
}

// update of an id that was never added is ignored rather than inserted.
TEST_F(HistoryStoreTest, UpdateReplacesOnlyAStoredRecord)
{
    HistoryRecord stranger = makeRecord(baseDate, "Чужой");
    store->update(stranger);
    EXPECT_TRUE(store->all().empty());

    HistoryRecord record = makeRecord(baseDate, "Было");
    store->add(record);
    HistoryRecord edited = record;
    edited.finalText = "Стало";
    // edited carries the earlier state as a version. The whole record, versions included, must
    // come back the same after reopening.
    edited.keepVersions(record, baseDate + 10);
    store->update(edited);
    EXPECT_EQ(reopen().record(record.id), edited);
}

// restoreVersion(id, 0) brings back version 0's text, clears revisedAt and keeps the replaced text
// "Второй" as the last version. The result is written to the database, not only kept in memory.
TEST_F(HistoryStoreTest, RestoreVersionWritesTheRestoredRecord)
{
    HistoryRecord first = makeRecord(baseDate, "Первый");
    HistoryRecord second = first;
    second.finalText = "Второй";
    second.keepVersions(first, baseDate + 10);
    store->add(second);
    store->restoreVersion(second.id, 0);
    auto restored = reopen().record(second.id);
    EXPECT_EQ(restored->finalText, "Первый");
    EXPECT_FALSE(restored->revisedAt);
    EXPECT_EQ(restored->versions->back().finalText, "Второй");

    // An index past the versions (5) and an unknown id both leave everything unchanged.
    store->restoreVersion(second.id, 5);
    EXPECT_EQ(store->record(second.id), restored);
    store->restoreVersion(Uuid::random(), 0);
    EXPECT_EQ(store->all().size(), 1u);
}

// Deleting a record also removes the audio file it names in Sessions. unnamed.wav belongs to no
// record and must stay. Deleting an unknown id changes nothing.
TEST_F(HistoryStoreTest, DeleteRemovesTheRecordAndItsAudio)
{
    HistoryRecord withAudio = makeRecord(baseDate, "С аудио");
    withAudio.audioFile = withAudio.id.string() + ".wav";
    writeFile(folder / "Sessions" / *withAudio.audioFile, wavBytes(100));
    HistoryRecord other = makeRecord(baseDate + 1, "Другая");
    store->add(withAudio);
    store->add(other);
    writeFile(folder / "Sessions" / "unnamed.wav", wavBytes(100));

    store->deleteRecord(Uuid::random());
    EXPECT_EQ(store->all().size(), 2u);

    store->deleteRecord(withAudio.id);
    EXPECT_FALSE(std::filesystem::exists(folder / "Sessions" / *withAudio.audioFile));
    EXPECT_TRUE(std::filesystem::exists(folder / "Sessions" / "unnamed.wav"));
    EXPECT_EQ(store->all(), std::vector{other});
    EXPECT_EQ(reopen().all(), std::vector{other});
    EXPECT_EQ(tableIDs(folder.path()), std::vector{other.id.string()});
}

// Both records name shared.wav. The file goes only when the last record naming it is deleted.
TEST_F(HistoryStoreTest, NeverDeletesAudioThatAnotherRecordStillNames)
{
    HistoryRecord first = makeRecord(baseDate, "Первая");
    first.audioFile = "shared.wav";
    HistoryRecord second = makeRecord(baseDate + 1, "Повтор");
    second.audioFile = "shared.wav";
    writeFile(folder / "Sessions" / "shared.wav", wavBytes(100));
    store->add(first);
    store->add(second);
    store->deleteRecord(first.id);
    EXPECT_TRUE(std::filesystem::exists(folder / "Sessions" / "shared.wav"));
    store->deleteRecord(second.id);
    EXPECT_FALSE(std::filesystem::exists(folder / "Sessions" / "shared.wav"));
}

// Each name points above Sessions, at Sessions itself, into a subfolder, at an absolute path, or
// at nothing. For all of them audioURL gives nothing, and deleting the record removes no file or
// folder. Each record is deleted again, so the store ends empty.
TEST_F(HistoryStoreTest, AudioNamesFromTheDatabaseNeverReachOutsideSessions)
{
    writeFile(folder / "victim.wav", "keep me");
    std::filesystem::create_directory(folder / "Sessions" / "sub");
    writeFile(folder / "Sessions" / "sub" / "deep.wav", "keep me");
    for (std::string name : {"../victim.wav", "..", "sub/deep.wav", "/etc/hostname", ""}) {
        HistoryRecord record = makeRecord(baseDate, "Текст");
        record.audioFile = name;
        store->add(record);
        EXPECT_FALSE(store->audioURL(record)) << name;
        store->deleteRecord(record.id);
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "victim.wav"));
    EXPECT_TRUE(std::filesystem::exists(folder / "Sessions" / "sub" / "deep.wav"));
    EXPECT_TRUE(std::filesystem::exists(folder / "Sessions"));
    EXPECT_TRUE(store->all().empty());
}

// deleteAll removes the three files the records name. in-progress.wav, named by no record, is the
// only file left in Sessions.
TEST_F(HistoryStoreTest, DeleteAllRemovesEveryRecordAndTheirAudioOnly)
{
    for (int i = 0; i < 3; ++i) {
        HistoryRecord record = makeRecord(baseDate + i, "Запись");
        record.audioFile = record.id.string() + ".wav";
        writeFile(folder / "Sessions" / *record.audioFile, wavBytes(10));
        store->add(record);
    }
    writeFile(folder / "Sessions" / "in-progress.wav", wavBytes(10));
    store->deleteAll();
    EXPECT_TRUE(store->all().empty());
    EXPECT_TRUE(tableIDs(folder.path()).empty());
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "Sessions"))
        left.push_back(entry.path().filename().string());
    EXPECT_THAT(left, ElementsAre("in-progress.wav"));
    EXPECT_TRUE(reopen().all().empty());
}

// Matching ignores case and looks in both the final and the raw text. "STRASSE" finds "Straße
// frei" through its raw text "strasse frei", not by folding ß.
TEST_F(HistoryStoreTest, SearchIgnoresCaseAndLooksInTheRawTextToo)
{
    HistoryRecord a = makeRecord(baseDate, "Встреча в понедельник", "встреча в понедельник");
    HistoryRecord b = makeRecord(baseDate + 10, "Отчёт готов", "ну отчёт типа Готов");
    HistoryRecord c = makeRecord(baseDate + 20, "Straße frei", "strasse frei");
    HistoryRecord d = makeRecord(baseDate + 30, "ВСТРЕЧА перенесена");
    for (const auto& r : {a, b, c, d})
        store->add(r);

    struct Case {
        const char* query;
        std::vector<std::string> found;
    };
    // A query is trimmed first ("  ВСТРЕЧА\t" acts as "встреча"). A query that is empty or only
    // spaces returns every record, newest first. "отчет" misses "отчёт" because ё and е stay
    // different.
    const Case cases[] = {
        {"встреча", {"ВСТРЕЧА перенесена", "Встреча в понедельник"}},
        {"  ВСТРЕЧА\t", {"ВСТРЕЧА перенесена", "Встреча в понедельник"}},
        {"типа", {"Отчёт готов"}}, // raw text only
        {"ОТЧЁТ ГОТОВ", {"Отчёт готов"}},
        {"отчет", {}}, // case-insensitive, not diacritic-insensitive
        {"STRASSE", {"Straße frei"}},
        {"  ", {"ВСТРЕЧА перенесена", "Straße frei", "Отчёт готов", "Встреча в понедельник"}},
        {"", {"ВСТРЕЧА перенесена", "Straße frei", "Отчёт готов", "Встреча в понедельник"}},
        {"нет такого", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(finalTexts(store->search(c.query)), c.found) << c.query;

    // Search keys follow edits.
    HistoryRecord edited = b;
    edited.finalText = "Совсем другое";
    edited.rawText = "совсем другое";
    store->update(edited);
    // After the update, the old text no longer matches. After the delete, d drops out of the
    // results.
    EXPECT_TRUE(store->search("отчёт").empty());
    EXPECT_THAT(finalTexts(store->search("другое")), ElementsAre("Совсем другое"));
    store->deleteRecord(d.id);
    EXPECT_THAT(finalTexts(store->search("встреча")), ElementsAre("Встреча в понедельник"));
}

// Each text is searched on its own. "цн" or "ос" could only match if one text's end were joined to
// the next text's start, for example "начало" followed by "слово".
TEST_F(HistoryStoreTest, SearchMatchesWithinOneTextOnly)
{
    HistoryRecord a = makeRecord(baseDate, "конец", "начало");
    HistoryRecord b = makeRecord(baseDate + 1, "начало", "конец");
    HistoryRecord both = makeRecord(baseDate + 2, "слово и слово", "слово");
    for (const auto& r : {a, b, both})
        store->add(r);
    // Neither across the final and raw text of one record nor across two records.
    for (const char* query : {"конец начало", "конецначало", "началоконец", "цн", "ос"})
        EXPECT_TRUE(store->search(query).empty()) << query;
    // both matches "слово" in its final and its raw text but is returned only once.
    EXPECT_THAT(finalTexts(store->search("СЛОВО")), ElementsAre("слово и слово"));
    // "начало" is b's final text (+1) and a's raw text (+0), so b comes first.
    EXPECT_THAT(finalTexts(store->search("начало")), ElementsAre("начало", "конец"));
}

// audioURL needs both a name and a file that exists at the time of the call. Removing the file
// afterwards makes it empty again.
TEST_F(HistoryStoreTest, AudioURLOnlyForAnExistingFile)
{
    HistoryRecord record = makeRecord(baseDate, "Текст");
    EXPECT_FALSE(store->audioURL(record));
    record.audioFile = "a.wav";
    EXPECT_FALSE(store->audioURL(record));
    writeFile(folder / "Sessions" / "a.wav", wavBytes(10));
    EXPECT_EQ(store->audioURL(record), folder / "Sessions" / "a.wav");
    std::filesystem::remove(folder / "Sessions" / "a.wav");
    EXPECT_FALSE(store->audioURL(record));
}

// The database path is a directory. The constructor does not open the database, so there is no
// error yet. The first add tries to open it, fails, and keeps the record in memory. The error is
// of kind storage, its message starts "open: ", and two error lines are logged.
TEST(HistoryStore, AnUnopenableDatabaseIsReportedAndTheRunContinuesInMemory)
{
    TempFolder folder;
    std::filesystem::create_directory(folder / "history.sqlite"); // not a file SQLite can open
    LogCapture log;
    HistoryStore store(folder.path());
    EXPECT_FALSE(store.storageError()); // nothing loaded yet

    HistoryRecord record = makeRecord(baseDate, "Не потеряется в этом запуске");
    store.add(record);
    EXPECT_EQ(store.all(), std::vector{record});
    auto error = store.storageError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), OrvaneError::Case::storage);
    EXPECT_TRUE(error->message().starts_with("open: ")) << error->message();
    EXPECT_TRUE(log.hasError("История: OrvaneError.storage(\"open: "));
    EXPECT_TRUE(log.hasError("История не сохраняется"));
}

// 8192 bytes of 'x' are not an SQLite file. The error mentions "not a database", and the unchanged
// size shows the store neither overwrote nor replaced the file.
TEST(HistoryStore, ADatabaseFileThatIsNoDatabaseIsReportedAndLeftAlone)
{
    TempFolder folder;
    writeFile(folder / "history.sqlite", std::string(8192, 'x'));
    HistoryStore store(folder.path());
    store.add(makeRecord(baseDate, "Текст"));
    ASSERT_TRUE(store.storageError());
    EXPECT_THAT(store.storageError()->message(), HasSubstr("not a database"));
    EXPECT_EQ(std::filesystem::file_size(folder / "history.sqlite"), 8192u);
}

// While the trigger is in place, second exists only in memory, with an error whose message
// contains "step: disk is full". The next successful write after unblocking also writes second, so
// a reopen finds all three, newest first.
TEST_F(HistoryStoreTest, AFailedWriteIsReportedAndWrittenAgainWithTheNextOne)
{
    HistoryRecord first = makeRecord(baseDate, "Первая");
    store->add(first);
    blockTable(folder.path(), "INSERT");
    HistoryRecord second = makeRecord(baseDate + 1, "Вторая");
    store->add(second);
    ASSERT_TRUE(store->storageError());
    EXPECT_THAT(store->storageError()->message(), HasSubstr("step: disk is full"));
    EXPECT_EQ(store->all().size(), 2u); // memory holds it

    unblockTable(folder.path(), "INSERT");
    HistoryRecord third = makeRecord(baseDate + 2, "Третья");
    store->add(third);
    EXPECT_EQ(reopen().all(), (std::vector{third, second, first}));
}

// The failed write is retried when the store is destroyed inside reopen, after the trigger has
// been dropped, so saved reaches the table.
TEST_F(HistoryStoreTest, AFailedWriteGetsALastChanceWhenTheStoreCloses)
{
    EXPECT_TRUE(store->all().empty()); // creates the table
    blockTable(folder.path(), "INSERT");
    HistoryRecord saved = makeRecord(baseDate, "Сохранится при закрытии");
    store->add(saved);
    ASSERT_TRUE(store->storageError());
    unblockTable(folder.path(), "INSERT");
    EXPECT_EQ(reopen().all(), std::vector{saved});

    // Still failing at the end: the loss is logged.
    blockTable(folder.path(), "INSERT");
    store->add(makeRecord(baseDate + 1, "Не сохранится"));
    // The capture must exist before reset, because the destructor's final retry logs the count of
    // unsaved records (here 1).
    LogCapture log;
    store.reset();
    EXPECT_TRUE(log.hasError("История: не сохранено записей · 1"));
    unblockTable(folder.path(), "INSERT");
    EXPECT_EQ(reopen().all(), std::vector{saved});
}

// deleteAll empties memory even when the removal fails. The database changes are undone together,
// so both rows are back on the next start.
TEST_F(HistoryStoreTest, AFailedRemovalIsReportedAndRolledBack)
{
    HistoryRecord a = makeRecord(baseDate, "A");
    HistoryRecord b = makeRecord(baseDate + 1, "B");
    store->add(a);
    store->add(b);
    blockTable(folder.path(), "DELETE");
    store->deleteAll();
    EXPECT_TRUE(store->all().empty());
    ASSERT_TRUE(store->storageError());
    EXPECT_TRUE(store->storageError()->message().starts_with("step: "));
    // Rolled back as a whole: both rows come back at the next start.
    EXPECT_EQ(reopen().all().size(), 2u);
}

TEST_F(HistoryStoreTest, SerialisesCallsFromManyThreads)
{
    // 8 threads × 12 records give 96 records. Each record is marked right after its own add, so
    // every reloaded record must carry appName "Редактор".
    constexpr int threads = 8;
    constexpr int perThread = 12;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                HistoryRecord record = makeRecord(baseDate + t * 1000 + i, "Поток " + std::to_string(t));
                store->add(record);
                store->markInserted(record.id, "Редактор", std::nullopt);
                (void)store->search("поток");
            }
        });
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(store->all().size(), static_cast<std::size_t>(threads * perThread));
    EXPECT_FALSE(store->storageError());
    auto reloaded = reopen().all();
    ASSERT_EQ(reloaded.size(), static_cast<std::size_t>(threads * perThread));
    EXPECT_TRUE(std::all_of(reloaded.begin(), reloaded.end(), [](const auto& r) { return r.appName == "Редактор"; }));
}

// The change handler runs exactly once after an operation that changed a record, and not at all
// for no-ops or reads. Inside the handler it calls count(); freeWhenTold becomes true only if that
// call returns there, since two or three records are always under 100.
TEST_F(HistoryStoreTest, TellsEachOperationThatChangedARecordOnceTheStoreIsFree)
{
    const HistoryRecord kept = makeRecord(baseDate, "Старая запись");
    const HistoryRecord other = makeRecord(baseDate + 100, "Другая запись");
    struct Case {
        std::string name;
        std::function<void(HistoryStore&)> operation;
        bool told;
    };
    const Uuid unknown = Uuid::random();
    const std::vector<Case> cases = {
        {"add", [](HistoryStore& s) { s.add(makeRecord(baseDate + 200, "Новая")); }, true},
        {"update",
            [&](HistoryStore& s) {
                HistoryRecord r = kept;
                r.finalText = "Исправлено";
                s.update(r);
            },
            true},
        {"update of a record never added", [](HistoryStore& s) { s.update(makeRecord(baseDate, "Нет")); }, false},
        {"mark inserted", [&](HistoryStore& s) { s.markInserted(kept.id, "Редактор", std::nullopt); }, true},
        {"mark of a record still to come", [&](HistoryStore& s) { s.markInserted(unknown, "Редактор", std::nullopt); },
            false},
        {"delete", [&](HistoryStore& s) { s.deleteRecord(kept.id); }, true},
        {"delete of an unknown id", [&](HistoryStore& s) { s.deleteRecord(unknown); }, false},
        {"purge that removes a record", [](HistoryStore& s) { s.purge(1, 30, baseDate + 150 + 86400); }, true},
        {"purge that removes nothing", [](HistoryStore& s) { s.purge(30, 30, baseDate + 86400); }, false},
        {"delete all", [](HistoryStore& s) { s.deleteAll(); }, true},
        {"reading",
            [](HistoryStore& s) {
                (void)s.all();
                (void)s.search("запись");
                (void)s.count();
            },
            false},
    };
    for (const Case& c : cases) {
        // Each case gets its own folder and store, so one case's changes never reach another. The
        // handler is set after the two adds, so those adds are not counted.
        TempFolder own;
        HistoryStore history(own.path());
        history.add(kept);
        history.add(other);
        int told = 0;
        bool freeWhenTold = false;
        history.setChangeHandler([&] {
            ++told;
            // The handler may call the store (a reader of the records would).
            freeWhenTold = history.count() < 100;
        });
        c.operation(history);
        EXPECT_EQ(told, c.told ? 1 : 0) << c.name;
        EXPECT_EQ(freeWhenTold, c.told) << c.name;
    }
}

// MARK: - Legacy file

class HistoryLegacyImportTest : public HistoryStoreTest {
protected:
    // The legacy file sits beside the database as history.json and is read when the next store
    // loads.
    void writeLegacy(const json::Value& array) { writeFile(folder / "history.json", json::dump(array)); }
};

// stored already has a row with the same id, so its database version wins over the legacy copy,
// and only fresh is imported. The file is renamed to history.json.imported, replacing the 12-byte
// older file, which the size above 100 shows. A second reopen imports nothing more.
TEST_F(HistoryLegacyImportTest, ImportsRecordsNotYetStoredOnce)
{
    HistoryRecord stored = makeRecord(baseDate, "Уже в базе");
    store->add(stored);
    HistoryRecord legacyCopy = stored;
    legacyCopy.finalText = "Старая копия";
    HistoryRecord fresh = makeRecord(baseDate + 5, "Из файла");
    writeLegacy(json::Value::array({legacyCopy.toJson(), fresh.toJson()}));
    writeFile(folder / "history.json.imported", "older import");

    HistoryStore& next = reopen();
    EXPECT_EQ(next.all(), (std::vector{fresh, stored}));
    EXPECT_FALSE(next.storageError());
    EXPECT_FALSE(std::filesystem::exists(folder / "history.json"));
    ASSERT_TRUE(std::filesystem::exists(folder / "history.json.imported"));
    EXPECT_GT(std::filesystem::file_size(folder / "history.json.imported"), 100u);
    EXPECT_EQ(reopen().all(), (std::vector{fresh, stored}));
}

// broken fails to read because audioDuration is the string "3", and 42 is not a record at all.
// Both are skipped, the readable records are imported, and no error is set.
TEST_F(HistoryLegacyImportTest, KeepsEveryRecordThatReadsWhenOneDoesNot)
{
    HistoryRecord a = makeRecord(baseDate, "Первая");
    HistoryRecord b = makeRecord(baseDate + 1, "Вторая");
    json::Value broken = makeRecord(baseDate + 2, "Сломанная").toJson();
    broken["audioDuration"] = "3";
    writeLegacy(json::Value::array({a.toJson(), broken, b.toJson(), 42}));
    EXPECT_EQ(store->all(), (std::vector{b, a}));
    EXPECT_FALSE(store->storageError());
    // The unread record is still in the renamed file.
    std::ifstream file(folder / "history.json.imported");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_THAT(text, HasSubstr("Сломанная"));
}

TEST_F(HistoryLegacyImportTest, AFileThatIsNoJsonArrayIsMovedAside)
{
    // Text that is not JSON, and an object instead of an array, are both moved aside without an
    // error and without any records.
    for (std::string content : {"{not json", R"({"records": []})"}) {
        TempFolder other;
        writeFile(other / "history.json", content);
        HistoryStore legacyStore(other.path());
        EXPECT_TRUE(legacyStore.all().empty());
        EXPECT_FALSE(legacyStore.storageError());
        EXPECT_FALSE(std::filesystem::exists(other / "history.json"));
        EXPECT_TRUE(std::filesystem::exists(other / "history.json.imported"));
    }
}

// The import's inserts fail, so history.json stays where it is. The next start, with writes
// working again, imports the file and then renames it.
TEST_F(HistoryLegacyImportTest, AFailedImportKeepsTheFileForTheNextStart)
{
    EXPECT_TRUE(store->all().empty()); // creates the table
    blockTable(folder.path(), "INSERT");
    HistoryRecord a = makeRecord(baseDate, "Первая");
    writeLegacy(json::Value::array({a.toJson()}));

    HistoryStore& next = reopen();
    EXPECT_TRUE(next.all().empty());
    ASSERT_TRUE(next.storageError());
    EXPECT_TRUE(std::filesystem::exists(folder / "history.json"));

    unblockTable(folder.path(), "INSERT");
    EXPECT_EQ(reopen().all(), std::vector{a});
    EXPECT_FALSE(std::filesystem::exists(folder / "history.json"));
}

// While the import fails, legacy.wav is named only by a record still sitting in the legacy file.
// The purge must keep that file, and once the import succeeds the record finds its audio again.
TEST_F(HistoryLegacyImportTest, AFailedImportKeepsTheAudioItsRecordsName)
{
    EXPECT_TRUE(store->all().empty()); // creates the table
    blockTable(folder.path(), "INSERT");
    HistoryRecord a = makeRecord(baseDate, "С аудио");
    a.audioFile = "legacy.wav";
    writeFile(folder / "Sessions" / "legacy.wav", wavBytes(100));
    // Dates the audio at baseDate, 100 days before the time given to the purge.
    setModified(folder / "Sessions" / "legacy.wav", baseDate);
    writeLegacy(json::Value::array({a.toJson()}));

    reopen().purge(365, 365, baseDate + 100 * 86400);
    ASSERT_TRUE(store->storageError());
    EXPECT_TRUE(std::filesystem::exists(folder / "Sessions" / "legacy.wav"));

    unblockTable(folder.path(), "INSERT");
    EXPECT_EQ(reopen().all(), std::vector{a});
    EXPECT_EQ(store->audioURL(a), folder / "Sessions" / "legacy.wav");
}
