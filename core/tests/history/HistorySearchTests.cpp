#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

#include "core/common/CoreLog.h"
#include "core/common/Json.h"
#include "core/common/TextServices.h"
#include "core/history/HistoryStore.h"
#include "core/history/SQLiteDatabase.h"
#include "core/history/SQLiteReaders.h"
#include "core/history/SearchIndex.h"
#include "core/tests/history/HistoryTestSupport.h"
#include "core/tests/support/TempFolder.h"

using namespace orvane;
using namespace orvane::test;
using ::testing::ElementsAre;

namespace {

std::vector<Uuid> idsOf(const std::vector<HistoryRecord>& records)
{
    std::vector<Uuid> ids;
    for (const auto& r : records)
        ids.push_back(r.id);
    return ids;
}

// The search without any index: every record, newest first, whose final or
// raw text contains the trimmed query ignoring case.
std::vector<Uuid> plainSearch(const std::vector<HistoryRecord>& newestFirst, std::string_view query)
{
    const std::string needle = TextServices::caseFolded(TextServices::trimmedSpaces(query));
    std::vector<Uuid> ids;
    for (const auto& r : newestFirst)
        if (TextServices::caseFolded(r.finalText).find(needle) != std::string::npos
            || TextServices::caseFolded(r.rawText).find(needle) != std::string::npos)
            ids.push_back(r.id);
    return ids;
}

void writeRow(const std::filesystem::path& folder, const HistoryRecord& record)
{
    SQLiteDatabase db(folder / "history.sqlite");
    const std::string text = json::dump(record.toJson());
    db.execute("INSERT OR REPLACE INTO records (id, json) VALUES (?, ?)",
        {record.id.string(), SQLiteDatabase::Blob(text.begin(), text.end())});
}

const char* const words[] = {"Встреча", "отчёт", "ПИСЬМО", "завтра", "Ёлка", "ёж", "Meeting", "deploy", "REVIEW",
    "Straße", "strasse", "ΣΟΦΟΣ", "σοφος", "İstanbul", "K", "ﬁle", "a", "я", "«ок»", "12:30", "\"кавычки\""};

// Records of random words in random case, some with a raw text of their own.
std::vector<HistoryRecord> mixedRecords(std::size_t count)
{
    std::mt19937 random(41);
    auto text = [&] {
        std::string t;
        const std::size_t length = 1 + random() % 8;
        for (std::size_t w = 0; w < length; ++w) {
            if (w)
                t += ' ';
            std::string word = words[random() % std::size(words)];
            switch (random() % 3) {
            case 0: word = TextServices::uppercased(word); break;
            case 1: word = TextServices::lowercased(word); break;
            default: break;
            }
            t += word;
        }
        return t;
    };
    std::vector<HistoryRecord> records;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string final = text();
        records.push_back(makeRecord(baseDate + static_cast<Date>(random() % 50) * 60, final, i % 3 ? final : text()));
    }
    return records;
}

// Cyrillic and Latin, any case, queries of one and two characters (which the
// trigram index cannot answer) and long ones, words across a space, quotes.
const char* const queries[] = {
    "в", "Я", "ё", "Ё", "ok", "a", "σ", "k", "1", "»", "\"", // short
    "вс", "ОТ", "ёж", "me", "ß", "fi", "ss", // short
    "встреча", "ВСТРЕЧА", "вСтРеЧа", "отчет", "отчёт", "ЁЛКА", "елка", // Cyrillic
    "meeting", "DEPLOY", "Review", "strasse", "STRASSE", "straße", "file", "σοφοσ", "ΣΟΦΟΣ", // Latin, Greek
    "istanbul", "i̇stanbul", // dotted capital I folds to i and a combining dot
    "завтра meeting", "ёж я", "письмо завтра ёлка", "«ок»", "\"кавычки\"", "12:30", // across words, marks
    "  отчёт\t", "встреча встреча встреча встреча встреча встреча встреча встреча", // trimmed, long
    "нет такого слова", "xyz",
};

} // namespace

// What the index answers is what a plain scan of the same records answers,
// for every query above.
TEST(HistorySearch, AgreesWithAPlainScanOfTheRecords)
{
    TempFolder folder;
    HistoryStore store(folder.path());
    for (const auto& record : mixedRecords(300))
        store.add(record);
    const std::vector<HistoryRecord> all = store.all();
    ASSERT_EQ(all.size(), 300u);

    for (const char* query : queries) {
        EXPECT_EQ(idsOf(store.search(query)), plainSearch(all, query)) << query;
        EXPECT_EQ(store.matching(query), plainSearch(all, query)) << query;
    }
}

// What searches keep from one to the next (reader threads and their
// connections, cached pages) goes when asked, and the next searches make it
// again and find what a plain scan finds.
TEST(HistorySearch, ReleasedSearchMemoryComesBackWithTheNextSearch)
{
    TempFolder folder;
    HistoryStore store(folder.path());
    for (const auto& record : mixedRecords(300))
        store.add(record);
    const std::vector<HistoryRecord> all = store.all();
    // Readers are kept beside the store's connection where there is more than one processor.
    const bool withReaders = std::thread::hardware_concurrency() > 1;
    EXPECT_FALSE(store.keepsSearchReaders());
    EXPECT_EQ(store.matching("встреча"), plainSearch(all, "встреча"));
    EXPECT_EQ(store.keepsSearchReaders(), withReaders);

    store.releaseSearchMemory();
    EXPECT_FALSE(store.keepsSearchReaders());
    for (const char* query : queries)
        EXPECT_EQ(store.matching(query), plainSearch(all, query)) << query;
    EXPECT_EQ(store.keepsSearchReaders(), withReaders);
}

// Rows that another program wrote into the file (an older build, by hand)
// are found by their new texts, and never by texts they no longer hold.
TEST(HistorySearch, FollowsRowsWrittenByAnotherProgram)
{
    TempFolder folder;
    HistoryRecord kept = makeRecord(baseDate, "Старая встреча");
    HistoryRecord replaced = makeRecord(baseDate + 1, "Прежний отчёт");
    HistoryRecord removed = makeRecord(baseDate + 2, "Удалённое письмо");
    {
        HistoryStore store(folder.path());
        for (const auto& r : {kept, replaced, removed})
            store.add(r);
        EXPECT_THAT(finalTexts(store.search("отчёт")), ElementsAre("Прежний отчёт"));
    }
    replaced.finalText = replaced.rawText = "Новый план";
    writeRow(folder.path(), replaced);
    kept.inserted = false; // the same texts in a row of its own
    writeRow(folder.path(), kept);
    HistoryRecord added = makeRecord(baseDate + 3, "Добавленный план");
    writeRow(folder.path(), added);
    SQLiteDatabase(folder / "history.sqlite").execute("DELETE FROM records WHERE id = ?", {removed.id.string()});

    HistoryStore store(folder.path());
    EXPECT_TRUE(store.search("отчёт").empty());
    EXPECT_TRUE(store.search("письмо").empty());
    EXPECT_THAT(finalTexts(store.search("ПЛАН")), ElementsAre("Добавленный план", "Новый план"));
    EXPECT_THAT(finalTexts(store.search("ст")), ElementsAre("Старая встреча"));
    EXPECT_THAT(finalTexts(store.search("встреча")), ElementsAre("Старая встреча"));
    store.deleteRecord(kept.id);
    EXPECT_TRUE(store.search("встреча").empty());
}

// Searches between changes find what the records hold at that moment: the
// store's own adds, edits and removals (the newest key row, once removed,
// is taken over by the next one written), and rows another store on the
// same file indexed in the meantime.
TEST(HistorySearch, FollowsChangesBetweenSearches)
{
    TempFolder folder;
    HistoryStore store(folder.path());
    const HistoryRecord first = makeRecord(baseDate, "Первая встреча");
    const HistoryRecord last = makeRecord(baseDate + 1, "Последняя омега");
    store.add(first);
    store.add(last);
    EXPECT_THAT(finalTexts(store.search("омега")), ElementsAre("Последняя омега"));

    store.deleteRecord(last.id);
    EXPECT_TRUE(store.matching("омега").empty());
    const HistoryRecord delta = makeRecord(baseDate + 2, "Новая дельта");
    store.add(delta);
    EXPECT_EQ(store.matching("дельта"), std::vector<Uuid>{delta.id});

    HistoryRecord edited = first;
    edited.finalText = edited.rawText = "Первая гамма";
    store.update(edited);
    EXPECT_EQ(store.matching("гамма"), std::vector<Uuid>{first.id});
    EXPECT_TRUE(store.matching("встреча").empty());

    // Another store removes the record of the newest key row and writes one
    // of its own; this store knows neither change.
    {
        HistoryStore other(folder.path());
        other.deleteRecord(first.id);
        EXPECT_TRUE(other.matching("гамма").empty());
        other.add(makeRecord(baseDate + 3, "Чужая сигма"));
        EXPECT_EQ(other.matching("сигма").size(), 1u);
    }
    EXPECT_TRUE(store.matching("сигма").empty());
    EXPECT_EQ(store.matching("дельта"), std::vector<Uuid>{delta.id});
}

// A history written before the index existed gets it at the first start.
TEST(HistorySearch, IndexesAHistoryStoredWithoutIt)
{
    TempFolder folder;
    {
        SQLiteDatabase db(folder / "history.sqlite");
        db.execute("CREATE TABLE IF NOT EXISTS records (id TEXT PRIMARY KEY, json BLOB NOT NULL)");
        db.setUserVersion(1);
    }
    writeRow(folder.path(), makeRecord(baseDate, "Первая заметка"));
    writeRow(folder.path(), makeRecord(baseDate + 1, "Вторая заметка"));
    HistoryStore store(folder.path());
    EXPECT_THAT(finalTexts(store.search("заметка")), ElementsAre("Вторая заметка", "Первая заметка"));
    EXPECT_THAT(finalTexts(store.search("ая")), ElementsAre("Вторая заметка", "Первая заметка"));
}

// `count` records of the texts `text` gives, one a second, written in one
// transaction by a build without the search index; newest first.
std::vector<HistoryRecord> writeUnindexed(
    const std::filesystem::path& folder, std::size_t count, const std::function<std::string(std::size_t)>& text)
{
    std::vector<HistoryRecord> written;
    SQLiteDatabase db(folder / "history.sqlite");
    db.execute("CREATE TABLE IF NOT EXISTS records (id TEXT PRIMARY KEY, json BLOB NOT NULL)");
    db.setUserVersion(1);
    db.execute("BEGIN");
    for (std::size_t i = 0; i < count; ++i) {
        written.push_back(makeRecord(baseDate + static_cast<double>(i), text(i)));
        const std::string document = json::dump(written.back().toJson());
        db.execute("INSERT INTO records (id, json) VALUES (?, ?)",
            {written.back().id.string(), SQLiteDatabase::Blob(document.begin(), document.end())});
    }
    db.execute("COMMIT");
    std::reverse(written.begin(), written.end());
    return written;
}

// A long history written before the index existed loads without waiting for
// it: the index is built in the background while searches read the records,
// with the same answers, and a record stored meanwhile is found too.
TEST(HistorySearch, IndexesALongHistoryStoredWithoutItInTheBackground)
{
    TempFolder folder;
    const std::size_t count = HistoryStore::indexedAtOnce * 3;
    std::vector<HistoryRecord> written = writeUnindexed(folder.path(), count, [](std::size_t i) {
        return std::string(words[i % std::size(words)]) + " запись " + std::to_string(i);
    });

    std::vector<std::string> logged;
    std::mutex logMutex;
    CoreLog::setSink([&](CoreLog::Level, std::string_view line) {
        std::lock_guard lock(logMutex);
        logged.emplace_back(line);
    });
    auto said = [&](std::string_view part) {
        std::lock_guard lock(logMutex);
        return std::any_of(logged.begin(), logged.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        });
    };
    {
        HistoryStore store(folder.path());
        EXPECT_EQ(store.count(), count);
        EXPECT_TRUE(said("указатель поиска строится в фоне")) << "the index was built inside the first load";
        const HistoryRecord late = makeRecord(baseDate + static_cast<double>(count), "Поздняя встреча");
        store.add(late);
        written.insert(written.begin(), late);
        // Whether the index is whole yet or not, the answers are the plain scan's.
        for (const char* query : {"встреча", "ёж", "запись 1", "я", "нет такого"})
            EXPECT_EQ(store.matching(query), plainSearch(written, query)) << query;
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!said("указатель поиска построен") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(said("указатель поиска построен"));
        for (const char* query : {"встреча", "ёж", "запись 1", "я", "нет такого"})
            EXPECT_EQ(store.matching(query), plainSearch(written, query)) << query;
    }
    CoreLog::setSink({});
    SQLiteDatabase db(folder / "history.sqlite");
    EXPECT_EQ(SearchIndex::pendingCount(db), 0u);
    EXPECT_EQ(db.integers("SELECT count(*) FROM search_keys"), std::vector<std::int64_t>{std::int64_t(count + 1)});
}

// A store closed while it builds the index stops at once and the next start
// goes on from where it stopped.
TEST(HistorySearch, ABackgroundIndexStoppedByClosingGoesOnAtTheNextStart)
{
    TempFolder folder;
    const std::size_t count = HistoryStore::indexedAtOnce * 3;
    std::vector<HistoryRecord> written
        = writeUnindexed(folder.path(), count, [](std::size_t i) { return "заметка " + std::to_string(i); });
    HistoryStore(folder.path()).count();
    HistoryStore store(folder.path());
    EXPECT_EQ(store.matching("заметка 12"), plainSearch(written, "заметка 12"));
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (SearchIndex::pendingCount(*std::make_unique<SQLiteDatabase>(folder / "history.sqlite")) > 0
        && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(store.matching("заметка 12"), plainSearch(written, "заметка 12"));
    EXPECT_EQ(store.matching("метк"), plainSearch(written, "метк"));
}

// A record whose latest state did not reach the table is searched as memory
// holds it, not as its row still reads.
TEST(HistorySearch, SearchesARecordWhoseWriteFailedAsMemoryHoldsIt)
{
    TempFolder folder;
    HistoryStore store(folder.path());
    HistoryRecord record = makeRecord(baseDate, "Черновик письма");
    store.add(record);
    SQLiteDatabase(folder / "history.sqlite")
        .execute("CREATE TRIGGER block BEFORE INSERT ON records BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    record.finalText = record.rawText = "Готовое письмо";
    store.update(record);
    ASSERT_TRUE(store.storageError());
    EXPECT_TRUE(store.search("черновик").empty());
    EXPECT_THAT(finalTexts(store.search("готовое")), ElementsAre("Готовое письмо"));
    EXPECT_THAT(finalTexts(store.search("пи")), ElementsAre("Готовое письмо"));
}

// Without a database every record lives in memory and is searched there.
TEST(HistorySearch, SearchesInMemoryWithoutADatabase)
{
    TempFolder folder;
    std::filesystem::create_directory(folder / "history.sqlite");
    HistoryStore store(folder.path());
    store.add(makeRecord(baseDate, "Только в памяти"));
    store.add(makeRecord(baseDate + 1, "Тоже в памяти"));
    ASSERT_TRUE(store.storageError());
    EXPECT_THAT(finalTexts(store.search("ПАМЯТИ")), ElementsAre("Тоже в памяти", "Только в памяти"));
    EXPECT_THAT(finalTexts(store.newest(1)), ElementsAre("Тоже в памяти"));
}

// The partial reads give what all() gives, in parts.
TEST(HistorySearch, PartialReadsAgreeWithTheWholeList)
{
    TempFolder folder;
    HistoryStore store(folder.path());
    for (const auto& record : mixedRecords(40))
        store.add(record);
    const std::vector<HistoryRecord> all = store.all();
    EXPECT_EQ(store.count(), all.size());
    EXPECT_EQ(store.ids(), idsOf(all));
    EXPECT_EQ(store.newest(10), std::vector(all.begin(), all.begin() + 10));
    EXPECT_EQ(store.newest(1000), all);
    EXPECT_TRUE(store.newest(0).empty());
    const std::vector<Uuid> some = {all[7].id, Uuid::random(), all[2].id};
    EXPECT_EQ(store.records(some), (std::vector{all[7], all[2]}));
    EXPECT_EQ(store.matching(" "), idsOf(all));
}

// A long list is read in one pass over the table; it gives what reading the
// records one by one gives, with a record whose write failed as memory holds it.
TEST(HistorySearch, ALongListReadsTheSameInOnePass)
{
    TempFolder folder;
    std::vector<HistoryRecord> written;
    {
        HistoryStore creator(folder.path());
        (void)creator.count();
        SQLiteDatabase db(folder / "history.sqlite");
        db.execute("BEGIN");
        for (int i = 0; i < 2100; ++i) {
            written.push_back(makeRecord(baseDate + i, "Запись " + std::to_string(i)));
            const std::string text = json::dump(written.back().toJson());
            db.execute("INSERT INTO records (id, json) VALUES (?, ?)",
                {written.back().id.string(), SQLiteDatabase::Blob(text.begin(), text.end())});
        }
        db.execute("COMMIT");
    }
    HistoryStore store(folder.path());
    SQLiteDatabase(folder / "history.sqlite")
        .execute("CREATE TRIGGER block BEFORE INSERT ON records BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    HistoryRecord edited = written[5];
    edited.finalText = "Изменена в памяти";
    store.update(edited);
    ASSERT_TRUE(store.storageError());

    const std::vector<HistoryRecord> all = store.all();
    ASSERT_EQ(all.size(), written.size());
    std::vector<HistoryRecord> oneByOne;
    const std::vector<Uuid> ids = store.ids();
    for (std::size_t at = 0; at < ids.size(); at += 500) {
        auto page = store.records(std::span(ids).subspan(at, std::min<std::size_t>(500, ids.size() - at)));
        oneByOne.insert(oneByOne.end(), page.begin(), page.end());
    }
    EXPECT_EQ(all, oneByOne);
    EXPECT_EQ(all.front(), written.back());
    EXPECT_EQ(store.record(edited.id), edited);
    EXPECT_EQ(all[all.size() - 6], edited);
}

// A search read in parts by several connections at once finds what one
// connection finds alone, in the same order, wherever the parts begin (the
// first part read alone up to all of the rows); after another store changed
// the file; alone when the readers cannot open the file; and when sharing is
// never worth it.
TEST(HistorySearch, ASearchReadInPartsFindsWhatOneConnectionFinds)
{
    TempFolder folder;
    const std::filesystem::path file = folder / "history.sqlite";
    std::vector<HistoryRecord> records = mixedRecords(300);
    {
        HistoryStore store(folder.path());
        for (const auto& record : records)
            store.add(record);
        (void)store.matching("встреча"); // indexes what was added
    }
    SQLiteDatabase db(file);
    SearchIndex::KeyRows keys;
    SQLiteReaders readers(file, 3);
    SQLiteReaders unopenable(folder / "missing" / "history.sqlite", 2);
    const FakeProcessors idle(idleMachine);
    auto sorted = [](std::vector<Uuid> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    auto compare = [&](std::string_view when) {
        for (const char* query : queries) {
            const std::string needle = TextServices::caseFolded(TextServices::trimmedSpaces(query));
            const std::vector<Uuid> alone = SearchIndex::find(db, needle, keys);
            EXPECT_EQ(sorted(alone), sorted(plainSearch(records, query))) << when << ' ' << query;
            for (const std::size_t probedPart : {1, 2, 7, 299, 1000}) {
                const SearchIndex::Sharing sharing{.readers = &readers,
                    .processors = &idle,
                    .minimumRows = 1,
                    .probedPart = probedPart,
                    .worthSharing = {}};
                EXPECT_EQ(SearchIndex::find(db, needle, keys, sharing), alone)
                    << when << ' ' << query << " 1/" << probedPart;
            }
            const SearchIndex::Sharing failing{
                .readers = &unopenable, .processors = &idle, .minimumRows = 1, .worthSharing = {}};
            EXPECT_EQ(SearchIndex::find(db, needle, keys, failing), alone) << when << ' ' << query;
            const SearchIndex::Sharing neverWorth{
                .readers = &readers, .processors = &idle, .minimumRows = 1, .worthSharing = std::chrono::hours(1)};
            EXPECT_EQ(SearchIndex::find(db, needle, keys, neverWorth), alone) << when << ' ' << query;
        }
    };
    compare("written");

    {
        HistoryStore other(folder.path());
        other.deleteRecord(records[7].id);
        records.erase(records.begin() + 7);
        records.push_back(makeRecord(baseDate + 9000, "Встреча завтра с отчётом"));
        other.add(records.back());
        HistoryRecord edited = records[20];
        edited.finalText = edited.rawText = "ВСТРЕЧА отменена";
        other.update(edited);
        records[20] = edited;
        (void)other.matching("встреча");
    }
    compare("changed by another store");
}

using namespace std::string_literals;

// The searches that take longest (a long word, a phrase of common trigrams),
// a rare word, one and two letters, and queries with and after U+0000 find
// the same records read alone, shared with every reader, with as many as a
// partly busy machine leaves idle, and on a busy machine.
TEST(HistorySearch, SharedAndSerialSearchesFindTheSameRecords)
{
    const char* const everyday[] = {"на", "следующей", "неделе", "корпоративный", "работу", "порядок", "оператор",
        "подготовить", "и", "в", "отчёт", "Встреча"};
    std::mt19937 random(7);
    std::vector<HistoryRecord> records;
    for (int i = 0; i < 240; ++i) {
        std::string text;
        for (std::size_t w = 0, count = 3 + random() % 10; w < count; ++w)
            text += std::string(w ? " " : "") + everyday[random() % std::size(everyday)];
        if (i % 40 == 0)
            text += " Уникальное";
        if (i % 30 == 0)
            text += " На следующей неделе";
        if (i % 50 == 0)
            text = "черновик\0" + text; // the index's text ends before the words
        records.push_back(makeRecord(baseDate + i, text, i % 7 == 0 ? "Корпоратив\0на следующей неделе"s : ""s));
    }
    TempFolder folder;
    {
        HistoryStore store(folder.path());
        for (const auto& record : records)
            store.add(record);
        const std::vector<HistoryRecord> all = store.all();
        for (const std::string& query : {"уникальное"s, "корпоратив"s, "на следующей неделе"s, "ъ"s, "на"s, "Н"s,
                 "корпоратив\0на"s, "\0"s, "черновик\0"s})
            EXPECT_EQ(store.matching(query), plainSearch(all, query)) << query;
    }
    SQLiteDatabase db(folder / "history.sqlite");
    SQLiteReaders readers(folder / "history.sqlite", 3);
    SearchIndex::KeyRows keys;
    auto sorted = [](std::vector<Uuid> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    struct Machine {
        const char* name;
        ProcessorState state;
    };
    const Machine machines[] = {{"idle", idleMachine}, {"one processor idle", {.usable = 8, .runnable = 7}},
        {"busy", {.usable = 8, .runnable = 24}}, {"one processor", {.usable = 1, .runnable = 1}}};
    for (const std::string& query : {"уникальное"s, "корпоратив"s, "на следующей неделе"s, "ъ"s, "на"s, "Н"s,
             "корпоратив\0на"s, "\0"s, "черновик\0"s}) {
        const std::string needle = TextServices::caseFolded(query);
        std::vector<Uuid> expected;
        for (const auto& record : records)
            if (SearchIndex::matches(record, needle))
                expected.push_back(record.id);
        const std::vector<Uuid> alone = SearchIndex::find(db, needle, keys);
        EXPECT_EQ(sorted(alone), sorted(expected)) << query;
        for (const Machine& machine : machines) {
            const FakeProcessors processors(machine.state);
            const SearchIndex::Sharing sharing{
                .readers = &readers, .processors = &processors, .minimumRows = 1, .probedPart = 4, .worthSharing = {}};
            EXPECT_EQ(SearchIndex::find(db, needle, keys, sharing), alone) << query << ' ' << machine.name;
        }
    }
}

// A long search wakes as many readers as processors are idle at that moment,
// and none on a busy machine or with one processor: there the caller reads
// alone. (Readers that cannot open the file say in the log whenever they are
// woken; the caller then reads their parts itself.) A search that stays short
// does not ask what the processors do.
TEST(HistorySearch, ReadersAreWokenOnlyForIdleProcessors)
{
    TempFolder folder;
    std::vector<HistoryRecord> records = mixedRecords(300);
    {
        HistoryStore store(folder.path());
        for (const auto& record : records)
            store.add(record);
        (void)store.matching("встреча"); // indexes what was added
    }
    SQLiteDatabase db(folder / "history.sqlite");
    SearchIndex::KeyRows keys;
    const std::string needle = TextServices::caseFolded("Встреча");
    const std::vector<Uuid> alone = SearchIndex::find(db, needle, keys);
    ASSERT_FALSE(alone.empty());
    SQLiteReaders unopenable(folder / "missing" / "history.sqlite", 3);
    std::mutex mutex;
    int woken = 0;
    CoreLog::setSink([&](CoreLog::Level, std::string_view line) {
        std::lock_guard lock(mutex);
        if (line.find("поиск в один поток") != std::string_view::npos)
            ++woken;
    });
    struct Case {
        const char* name;
        ProcessorState state;
        bool wakes;
    };
    for (const Case& c : {Case{"idle", idleMachine, true}, Case{"one processor idle", {8, 7}, true},
             Case{"every processor taken", {8, 8}, false}, Case{"busy", {8, 24}, false},
             Case{"one processor", {1, 1}, false}, Case{"no processor known", {0, 1}, false}}) {
        const FakeProcessors processors(c.state);
        woken = 0;
        const SearchIndex::Sharing sharing{
            .readers = &unopenable, .processors = &processors, .minimumRows = 1, .worthSharing = {}};
        EXPECT_EQ(SearchIndex::find(db, needle, keys, sharing), alone) << c.name;
        EXPECT_EQ(woken, c.wakes ? 1 : 0) << c.name;
        EXPECT_EQ(processors.asked, 1) << c.name;
    }
    // Two letters scan the keys themselves: as long a read, shared alike.
    const std::string twoLetters = TextServices::caseFolded("Вс");
    const std::vector<Uuid> scanned = SearchIndex::find(db, twoLetters, keys);
    ASSERT_FALSE(scanned.empty());
    const FakeProcessors idle(idleMachine);
    woken = 0;
    const SearchIndex::Sharing scan{.readers = &unopenable, .processors = &idle, .minimumRows = 1, .worthSharing = {}};
    EXPECT_EQ(SearchIndex::find(db, twoLetters, keys, scan), scanned);
    EXPECT_EQ(woken, 1);
    EXPECT_EQ(idle.asked, 1);
    idle.asked = 0;
    woken = 0;
    const SearchIndex::Sharing shortSearch{
        .readers = &unopenable, .processors = &idle, .minimumRows = 1, .worthSharing = std::chrono::hours(1)};
    EXPECT_EQ(SearchIndex::find(db, needle, keys, shortSearch), alone);
    EXPECT_EQ(woken, 0);
    EXPECT_EQ(idle.asked, 0);
    CoreLog::setSink({});
}

// Texts holding U+0000 (a service's reply, an edited text, an imported
// history) are found by what stands after it, whatever the query's length,
// and a query holding one finds the texts that hold it.
TEST(HistorySearch, FindsTextAfterAndAroundU0000)
{
    TempFolder folder;
    HistoryStore store(folder.path());
    for (const auto& record : {makeRecord(baseDate, "a\0Ёлка"s), makeRecord(baseDate + 1, "Ёлка"),
             makeRecord(baseDate + 2, "Отчёт", "черновик\0встреча завтра"s), makeRecord(baseDate + 3, "\0\0ёж\0"s),
             makeRecord(baseDate + 4, "\0"s), makeRecord(baseDate + 5, "Встреча\0"s)})
        store.add(record);
    const std::vector<HistoryRecord> all = store.all();
    for (const std::string& query : {"ёлка"s, "ЁЛКА"s, "ёл"s, "лка"s, "a\0ё"s, "a\0ёлка"s, "\0"s, "\0ёж\0"s, "ж\0"s,
             "встреча"s, "встреча завтра"s, "ВСТРЕЧА"s, "черновик\0встреча"s, "ёж"s, "\0\0"s, "отчёт"s}) {
        const std::vector<Uuid> expected = plainSearch(all, query);
        EXPECT_EQ(store.matching(query), expected) << query;
        EXPECT_EQ(idsOf(store.search(query)), expected) << query;
    }
    EXPECT_EQ(store.matching("ёлка").size(), 2u);
}

// A history whose index was built before the keys with U+0000 were listed
// apart finds them from the first start on.
TEST(HistorySearch, AnIndexMadeBeforeFindsTextAfterU0000)
{
    TempFolder folder;
    const HistoryRecord afterNul = makeRecord(baseDate, "a\0Ёлка"s);
    const HistoryRecord plain = makeRecord(baseDate + 1, "Ёлка");
    {
        HistoryStore store(folder.path());
        store.add(afterNul);
        store.add(plain);
        (void)store.matching("ёлка"); // indexes what was added
    }
    SQLiteDatabase(folder / "history.sqlite").execute("DROP INDEX IF EXISTS search_keys_nul");
    HistoryStore store(folder.path());
    EXPECT_EQ(store.matching("ёлка"), (std::vector{plain.id, afterNul.id}));
}

// Seeded differential check: random texts of a few letters, spaces and
// U+0000, searched by random queries and by pieces of the texts, with the
// index alone and shared with readers, find what a plain scan finds.
TEST(HistorySearch, RandomTextsWithU0000AgreeWithAPlainScan)
{
    const std::string pieces[] = {"а", "Б", "ё", "Ё", "x", "X", " ", "\0"s, "\0"s, "ß"};
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 random(seed);
        auto text = [&](std::size_t most) {
            std::string t;
            for (std::size_t n = random() % (most + 1); n > 0; --n)
                t += pieces[random() % std::size(pieces)];
            return t;
        };
        TempFolder folder;
        std::vector<HistoryRecord> records;
        {
            HistoryStore store(folder.path());
            for (int i = 0; i < 120; ++i) {
                const std::string final = text(12);
                records.push_back(makeRecord(baseDate + i, final, random() % 3 ? final : text(12)));
                store.add(records.back());
            }
            const std::vector<HistoryRecord> all = store.all();
            for (int q = 0; q < 60; ++q) {
                std::string query = text(6);
                if (q % 2 == 0) { // a piece of a stored text, of whole characters
                    const std::string& of = records[random() % records.size()].finalText;
                    auto boundary = [&](std::size_t at) {
                        while (at < of.size() && (static_cast<unsigned char>(of[at]) & 0xC0) == 0x80)
                            ++at;
                        return std::min(at, of.size());
                    };
                    const std::size_t from = boundary(of.empty() ? 0 : random() % of.size());
                    query = of.substr(from, boundary(from + random() % 12) - from);
                }
                EXPECT_EQ(store.matching(query), plainSearch(all, query)) << seed << ' ' << query;
            }
        }
        SQLiteDatabase db(folder / "history.sqlite");
        SQLiteReaders readers(folder / "history.sqlite", 2);
        SearchIndex::KeyRows keys;
        const FakeProcessors idle(idleMachine);
        const SearchIndex::Sharing sharing{
            .readers = &readers, .processors = &idle, .minimumRows = 1, .probedPart = 3, .worthSharing = {}};
        auto sorted = [](std::vector<Uuid> ids) {
            std::sort(ids.begin(), ids.end());
            return ids;
        };
        for (int q = 0; q < 30; ++q) {
            const std::string needle = TextServices::caseFolded(text(5));
            std::vector<Uuid> expected;
            for (const auto& r : records)
                if (SearchIndex::matches(r, needle))
                    expected.push_back(r.id);
            EXPECT_EQ(sorted(SearchIndex::find(db, needle, keys, sharing)), sorted(expected)) << seed << ' ' << needle;
        }
    }
}
