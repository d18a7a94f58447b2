// The history list's rows: the search and mode filter, and the day groups.

#include <gtest/gtest.h>

#include "app/history/HistoryRows.h"

namespace orvane::history {
namespace {

HistoryRecord make(Date date, std::string finalText, std::string rawText, std::string modeName)
{
    HistoryRecord r;
    r.id = Uuid::random();
    r.date = date;
    r.finalText = std::move(finalText);
    r.rawText = std::move(rawText);
    r.modeName = std::move(modeName);
    return r;
}

// 2026-12-14 10:00 Moscow.
const Date now = Dates::fromUnix(1797231600);

class HistoryRowsTest : public ::testing::Test {
protected:
    HistoryRowsTest() { rows.setRecords(records); }

    std::vector<std::string> texts(std::string_view query, std::optional<std::string> mode = std::nullopt) const
    {
        std::vector<std::string> out;
        for (const auto index : rows.filtered(query, mode))
            out.push_back(records[index].finalText);
        return out;
    }

    const std::vector<HistoryRecord> records = {
        make(now, "Привет, Мир", "привет мир", "Чистый"),
        make(now - 60, "Письмо отправлено", "письмо отправить", "Письмо"),
        make(now - 120, "Итог", "черновик про Москву", "Чистый"),
        make(now - 180, "", "", ""),
        make(now - 240, "Ёлка и ещё", "ёлка", "Старый"),
    };
    HistoryRows rows;
};

TEST_F(HistoryRowsTest, FilterMatchesFinalThenRawTextIgnoringCase)
{
    using Texts = std::vector<std::string>;
    const std::pair<std::string, Texts> cases[] = {
        {"", {"Привет, Мир", "Письмо отправлено", "Итог", "", "Ёлка и ещё"}},
        {"   \t ", {"Привет, Мир", "Письмо отправлено", "Итог", "", "Ёлка и ещё"}},
        {"  мир ", {"Привет, Мир"}},
        {"МОСКВ", {"Итог"}},              // only the raw text has it
        {"о", {"Письмо отправлено", "Итог"}},
        {"отправ", {"Письмо отправлено"}}, // final and raw both: once
        {"елка", {}},                      // no folding of diacritics
        {"ёЛКА", {"Ёлка и ещё"}},
        {"мир\n", {}},                     // line breaks are not trimmed
        {"нет такого", {}},
    };
    for (const auto& [query, expected] : cases)
        EXPECT_EQ(texts(query), expected) << query;
}

TEST_F(HistoryRowsTest, ModeFilterComparesStoredNamesExactly)
{
    EXPECT_EQ(texts("", "Чистый"), (std::vector<std::string>{"Привет, Мир", "Итог"}));
    EXPECT_EQ(texts("итог", "Чистый"), std::vector<std::string>{"Итог"});
    EXPECT_TRUE(texts("итог", "Письмо").empty());
    EXPECT_TRUE(texts("", "чистый").empty());
}

TEST_F(HistoryRowsTest, NewRecordsForgetTheOldSearchKeys)
{
    EXPECT_EQ(texts("итог").size(), 1u);
    const std::vector<HistoryRecord> others = {make(now, "Другой итог", "", "Чистый")};
    rows.setRecords(others);
    const auto found = rows.filtered("итог", std::nullopt);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(others[found[0]].finalText, "Другой итог");
}

TEST(HistoryRowsDays, OneTitleBeforeEveryRunOfOneDay)
{
    const DateTexts dates("Europe/Moscow");
    const Date midnight = dates.dayStart(now);
    const std::vector<HistoryRecord> records = {
        make(now, "a", "", ""),
        make(midnight + 60, "b", "", ""),
        make(midnight - 60, "c", "", ""),
        make(midnight - 86400 * 3 + 20, "d", "", ""),
        make(midnight - 86400 * 3 + 10, "e", "", ""),
    };
    HistoryRows rows;
    rows.setRecords(records);
    rows.build(rows.filtered("", std::nullopt), dates, now);
    using Row = HistoryRows::Row;
    EXPECT_EQ(rows.rows(), (std::vector<Row>{{-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {2, 0}, {-1, 2}, {3, 0}, {4, 0}}));
    EXPECT_EQ(rows.titles(), (std::vector<std::string>{"Сегодня", "Вчера", "11 декабря"}));
    EXPECT_EQ(rows.rowOf(records[2].id), 4u);
    EXPECT_EQ(rows.rowOf(Uuid::random()), std::nullopt);

    rows.build({}, dates, now);
    EXPECT_TRUE(rows.rows().empty());
    EXPECT_TRUE(rows.titles().empty());
}

} // namespace
} // namespace orvane::history
