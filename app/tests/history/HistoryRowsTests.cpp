// The history list's rows over the digest of the stored records: the mode
// filter, search results, day groups, and records read a page at a time.

#include <gtest/gtest.h>

#include <map>

#include "app/history/HistoryRows.h"

namespace orvane::history {
namespace {

// Makes a record whose raw text equals its final text and whose audio length is seconds. No engine
// is set.
HistoryRecord make(Date date, std::string finalText, std::string modeName, double seconds = 0)
{
    HistoryRecord r;
    r.id = Uuid::random();
    r.date = date;
    r.finalText = std::move(finalText);
    r.rawText = r.finalText;
    r.modeName = std::move(modeName);
    r.audioDuration = seconds;
    return r;
}

// 2026-12-14 10:00 Moscow.
const Date now = Dates::fromUnix(1797231600);

// Builds HistoryRows over a digest of four records, newest first and one minute apart, with a page
// reader that looks records up in stored and logs the size of each page it is asked for.
class HistoryRowsTest : public ::testing::Test {
protected:
    HistoryRowsTest()
    {
        // stored is the reader's source. A test erases a record from it to stand for a record
        // removed after the digest was made.
        for (const HistoryRecord& r : records)
            stored[r.id] = r;
        rows.setDigest(std::make_shared<HistoryDigest>(HistoryDigest::of(records)));
    }

    // Reads each record row through the page reader and shows a record the reader did not return
    // as <gone>.
    std::vector<std::string> shown()
    {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < rows.recordCount(); ++i)
            out.push_back(rows.record(i) ? rows.record(i)->finalText : "<gone>");
        return out;
    }

    // Rows are grouped into days in this time zone.
    const DateTexts dates{"Europe/Moscow"};
    const std::vector<HistoryRecord> records = {
        make(now, "a", "Чистый"),
        make(now - 60, "b", "Письмо"),
        make(now - 120, "c", "Чистый"),
        make(now - 180, "d", ""),
    };
    std::map<Uuid, HistoryRecord> stored;
    std::vector<std::size_t> pageSizes;
    // The reader returns only the ids it finds, so its result can be shorter than the page asked
    // for.
    HistoryRows rows{[this](std::span<const Uuid> ids) {
        pageSizes.push_back(ids.size());
        std::vector<HistoryRecord> out;
        for (const Uuid& id : ids)
            if (const auto found = stored.find(id); found != stored.end())
                out.push_back(found->second);
        return out;
    }};
};

TEST_F(HistoryRowsTest, ModeFilterComparesStoredNamesExactly)
{
    using Texts = std::vector<std::string>;
    // nullopt shows every record, including d, which has an empty mode name. The filter matches
    // exact names only, so a name in another case, or one that no record has, shows nothing.
    const std::pair<std::optional<std::string>, Texts> cases[] = {
        {std::nullopt, {"a", "b", "c", "d"}},
        {"Чистый", {"a", "c"}},
        {"чистый", {}},
        {"Удалённый", {}},
    };
    for (const auto& [mode, texts] : cases) {
        rows.show(std::nullopt, mode, dates, now);
        EXPECT_EQ(shown(), texts) << mode.value_or("<none>");
    }
}

TEST_F(HistoryRowsTest, SearchResultsKeepTheListOrderAndMeetTheModeFilter)
{
    // The search results come in a different order and include an id that no record has. The rows
    // follow the digest's newest-first order and drop the unknown id.
    const std::vector<Uuid> found = {records[2].id, Uuid::random(), records[0].id, records[1].id};
    rows.show(found, std::nullopt, dates, now);
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "b", "c"}));
    rows.show(found, "Чистый", dates, now);
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "c"}));
    // An empty result list, unlike nullopt, means that nothing matched, so there are no rows and
    // no day titles.
    rows.show(std::vector<Uuid>{}, std::nullopt, dates, now);
    EXPECT_TRUE(rows.rows().empty());
}

TEST_F(HistoryRowsTest, RecordsAreReadAPageAtATimeAndAGoneRecordShowsNothing)
{
    rows.show(std::nullopt, std::nullopt, dates, now);
    // Erased after show but before any read, so the first read misses this record.
    stored.erase(records[1].id);
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "<gone>", "c", "d"}));
    // All four records fit in one page, so they are read in one call.
    EXPECT_EQ(pageSizes, std::vector<std::size_t>{4});
    shown();
    EXPECT_EQ(pageSizes.size(), 1u) << "a page read once is kept";
    // forgetRecords drops the kept pages, so the next pass reads them again.
    rows.forgetRecords();
    shown();
    EXPECT_EQ(pageSizes.size(), 2u);
}

TEST(HistoryRowsPages, ALongListIsReadInPagesOfItsOwn)
{
    std::vector<HistoryRecord> many;
    // The records are one second apart, newest first, so record i has the text i.
    for (int i = 0; i < 200; ++i)
        many.push_back(make(now - i, std::to_string(i), "Чистый"));
    std::vector<std::size_t> pages;
    HistoryRows rows([&](std::span<const Uuid> ids) {
        pages.push_back(ids.size());
        std::vector<HistoryRecord> out;
        for (const Uuid& id : ids)
            for (const HistoryRecord& r : many)
                if (r.id == id)
                    out.push_back(r);
        return out;
    });
    rows.setDigest(std::make_shared<HistoryDigest>(HistoryDigest::of(many)));
    rows.show(std::nullopt, std::nullopt, DateTexts("Europe/Moscow"), now);
    ASSERT_EQ(rows.recordCount(), 200u);
    // Each of the three reads falls in a different page. The expected sizes show two full pages
    // and then the last page, which holds only the 200 - 3 * pageSize records after three full
    // pages.
    EXPECT_EQ(rows.record(150)->finalText, "150");
    EXPECT_EQ(rows.record(0)->finalText, "0");
    EXPECT_EQ(rows.record(199)->finalText, "199");
    EXPECT_EQ(pages, (std::vector<std::size_t>{HistoryRows::pageSize, HistoryRows::pageSize, 200 - 3 * HistoryRows::pageSize}));
}

TEST(HistoryRowsDays, OneTitleBeforeEveryRunOfOneDay)
{
    const DateTexts dates("Europe/Moscow");
    // dayStart gives the midnight that starts now's day in the zone, so the records are placed
    // just either side of it and three days back.
    const Date midnight = dates.dayStart(now);
    const std::vector<HistoryRecord> records = {
        make(now, "a", ""),
        make(midnight + 60, "b", ""),
        make(midnight - 60, "c", ""),
        make(midnight - 86400 * 3 + 20, "d", ""),
        make(midnight - 86400 * 3 + 10, "e", ""),
    };
    // An empty reader is enough, because this test reads only rows and titles and never records.
    HistoryRows rows({});
    rows.setDigest(std::make_shared<HistoryDigest>(HistoryDigest::of(records)));
    rows.show(std::nullopt, std::nullopt, dates, now);
    using Row = HistoryRows::Row;
    // {-1, n} is the title of day n and {i, 0} is record i. Records 0 and 1 share today, record 2
    // is yesterday, and records 3 and 4 share a day three days back.
    EXPECT_EQ(rows.rows(), (std::vector<Row>{{-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {2, 0}, {-1, 2}, {3, 0}, {4, 0}}));
    // Today and yesterday get their own words, and an older day gets a day-and-month title.
    EXPECT_EQ(rows.titles(), (std::vector<std::string>{"Сегодня", "Вчера", "11 декабря"}));
    // Record 2 follows today's title, two records and yesterday's title, so it is at row 4.
    EXPECT_EQ(rows.rowOf(records[2].id), 4u);
    EXPECT_EQ(rows.rowOf(Uuid::random()), std::nullopt);

    // An empty digest gives no rows and no titles.
    rows.setDigest(std::make_shared<HistoryDigest>());
    rows.show(std::nullopt, std::nullopt, dates, now);
    EXPECT_TRUE(rows.rows().empty());
    EXPECT_TRUE(rows.titles().empty());
}

// The digest of the store's outline counts as the statistics of the records do.
TEST(HistoryDigest, CountsTheOutlineAsTheStatisticsOfItsRecords)
{
    // The same engine descriptions go to both digests and to UsageStats::compute, so their
    // statistics can be compared.
    const std::vector<UsageStats::Engine> engines = {{"cloud.one", true, 0.006}, {"local.parakeet.v3", false, 0}};
    std::vector<HistoryRecord> records = {
        make(now, "раз два три", "Чистый", 1),
        make(now - 10, "четыре", "Письмо", 2),
        make(now - 20, "", "", 3),
        make(now - 30, "пять шесть", "Письмо", 4),
    };
    // Durations and engines are changed after make, so the outline built below carries these
    // values.
    records[0].audioDuration = 7.3;
    records[1].engineID = "cloud.one";
    records[1].audioDuration = 95.1;
    records[3].engineID = "cloud.one";
    records[3].audioDuration = 12.7;
    HistoryOutline outline;
    // Each name is stored once, and the entries refer to a mode and an engine by their index in
    // names, as number finds it.
    outline.names = {"", "Чистый", "local.parakeet.v3", "Письмо", "cloud.one"};
    auto number = [&](const std::string& name) {
        return static_cast<std::uint32_t>(
            std::find(outline.names.begin(), outline.names.end(), name) - outline.names.begin());
    };
    for (const HistoryRecord& r : records)
        outline.entries.push_back({r.id, r.date, number(r.modeName), number(r.engineID),
            static_cast<std::uint32_t>(r.wordCount()), r.audioDuration});

    // This digest sees only the outline, not the records' texts.
    const HistoryDigest digest = HistoryDigest::of(outline, engines);
    ASSERT_EQ(digest.size(), 4u);
    EXPECT_EQ(digest.entries()[1].id, records[1].id);
    EXPECT_EQ(digest.modeName(digest.entries()[1]), "Письмо");
    // Record 2's empty mode name reads back as empty.
    EXPECT_EQ(digest.modeName(digest.entries()[2]), "");
    EXPECT_EQ(digest.modeName(digest.entries()[3]), "Письмо");
    // modeNames leaves out the empty name and lists each name once.
    EXPECT_EQ(digest.modeNames(), (std::set<std::string>{"Чистый", "Письмо"}));
    // The statistics from the outline must equal those computed from the full records, with
    // nullopt as the second argument.
    EXPECT_EQ(digest.statistics(), UsageStats::compute(records, std::nullopt, engines));
    // A digest built directly from the records gives the same statistics.
    EXPECT_EQ(HistoryDigest::of(records, engines).statistics(), digest.statistics());
}

} // namespace
} // namespace orvane::history
