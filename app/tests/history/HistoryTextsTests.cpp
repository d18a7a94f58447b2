// The history window's texts: durations, previews, meta lines, engine titles,
// statistics, retention titles, day titles and times.

#include <gtest/gtest.h>
#include <tuple>

#include "app/history/DateTexts.h"
#include "app/history/RecordTexts.h"

namespace orvane::history {
namespace {

// Builds a record with a fresh random id and the given final text. Every other field keeps its
// default, so each test sets only the fields it checks.
HistoryRecord record(std::string finalText)
{
    HistoryRecord r;
    r.id = Uuid::random();
    r.finalText = std::move(finalText);
    return r;
}

TEST(RecordTexts, AudioDurationRoundsHalfUpBelowAMinuteAndUsesMinutesFromThere)
{
    // Zero and negative lengths give an empty text. Below 60 seconds the value rounds half up: 0.4
    // gives 0, 0.5 gives 1, and 59.7 gives "60 с", because 59.7 is still under a minute. From 60
    // on, seconds are dropped: 75 reads as 1 minute, and 3725 reads as 1 hour 2 minutes with its 5
    // seconds cut.
    const std::pair<double, std::string> cases[] = {
        {0, ""},
        {-3, ""},
        {0.4, "0 с"},
        {0.5, "1 с"},
        {2.5, "3 с"},
        {12, "12 с"},
        {59.4, "59 с"},
        {59.7, "60 с"},
        {60, "1 мин"},
        {75, "1 мин"},
        {3599, "59 мин"},
        {3725, "1 ч 2 мин"},
    };
    // The streamed seconds value names the failing case.
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(RecordTexts::audioDuration(seconds), text) << seconds;
}

TEST(RecordTexts, FormatDurationDropsTheFraction)
{
    // Unlike audioDuration, the fraction is cut, not rounded. 59.9 is still 0 minutes, and 7199.9
    // is 1 h 59 min with its last 59.9 seconds lost. Once there is an hour, the minutes show even
    // when they are 0.
    EXPECT_EQ(RecordTexts::formatDuration(0), "0 мин");
    EXPECT_EQ(RecordTexts::formatDuration(59.9), "0 мин");
    EXPECT_EQ(RecordTexts::formatDuration(360), "6 мин");
    EXPECT_EQ(RecordTexts::formatDuration(3600), "1 ч 0 мин");
    EXPECT_EQ(RecordTexts::formatDuration(7199.9), "1 ч 59 мин");
}

TEST(RecordTexts, PreviewStandsInForAnEmptyText)
{
    // An empty final text is replaced by a placeholder shown as secondary. A recovered record gets
    // the crash note and any other record a dash. A recovered record that does have text shows
    // that text, not the note.
    HistoryRecord recovered = record("");
    recovered.recovered = true;
    EXPECT_EQ(RecordTexts::preview(recovered), "Запись сохранилась после сбоя — не распознана");
    EXPECT_TRUE(RecordTexts::previewIsSecondary(recovered));
    EXPECT_EQ(RecordTexts::preview(record("")), "—");
    EXPECT_TRUE(RecordTexts::previewIsSecondary(record("")));
    // Stored text is shown whole, line breaks and surrounding spaces included.
    EXPECT_EQ(RecordTexts::preview(record("  Привет\nмир ")), "  Привет\nмир ");
    EXPECT_FALSE(RecordTexts::previewIsSecondary(record("x")));
    HistoryRecord recoveredWithText = record("текст");
    recoveredWithText.recovered = true;
    EXPECT_EQ(RecordTexts::preview(recoveredWithText), "текст");
}

TEST(RecordTexts, MetaJoinsTimeApplicationAndDuration)
{
    // The parts are joined with " · ". A missing application or a zero audio length drops its part
    // together with its separator, and the time is always first.
    HistoryRecord r = record("x");
    r.appName = "Notes";
    r.audioDuration = 12;
    EXPECT_EQ(RecordTexts::meta(r, "14:05"), "14:05 · Notes · 12 с");
    r.audioDuration = 0;
    EXPECT_EQ(RecordTexts::meta(r, "14:05"), "14:05 · Notes");
    r.appName.reset();
    r.audioDuration = 75;
    EXPECT_EQ(RecordTexts::meta(r, "14:05"), "14:05 · 1 мин");
}

TEST(RecordTexts, TheCrashNoteWinsOverAStoredWarning)
{
    // The crash note replaces a stored warning once the record is recovered. A plain record with
    // neither gives no warning at all.
    HistoryRecord r = record("");
    r.warning = "Модель не ответила";
    EXPECT_EQ(RecordTexts::warning(r), "Модель не ответила");
    r.recovered = true;
    EXPECT_EQ(RecordTexts::warning(r), "Запись сохранилась после сбоя — нажми «Распознать заново»");
    EXPECT_EQ(RecordTexts::warning(record("x")), std::nullopt);
}

TEST(RecordTexts, EngineTitle)
{
    auto catalog = [](const std::string& id) -> std::optional<std::string> {
        if (id == "local.parakeet.v3")
            return "Parakeet v3";
        return std::nullopt;
    };
    EXPECT_EQ(RecordTexts::engineTitle("text", catalog), "текст");
    EXPECT_EQ(RecordTexts::engineTitle("local.parakeet.v3", catalog), "Parakeet v3");
    EXPECT_EQ(RecordTexts::engineTitle("cloud.gone", catalog), "cloud.gone");
}

TEST(RecordTexts, StatisticsAndRetentionTitles)
{
    UsageStats stats;
    stats.dictations = 12;
    stats.words = 340;
    stats.savedSeconds = 390;
    // 390 saved seconds are 6.5 minutes, cut to 6, as formatDuration does. Empty stats still give
    // all three parts with zeros.
    EXPECT_EQ(RecordTexts::statistics(stats), "12 диктовок · 340 слов · сэкономлено 6 мин");
    EXPECT_EQ(RecordTexts::statistics(UsageStats{}), "0 диктовок · 0 слов · сэкономлено 0 мин");
    // Each count takes the form its number needs.
    const std::tuple<int, int, std::string> counts[] = {
        {1, 1, "1 диктовка · 1 слово"},
        {2, 4, "2 диктовки · 4 слова"},
        {21, 22, "21 диктовка · 22 слова"},
        {11, 111, "11 диктовок · 111 слов"},
    };
    for (const auto& [dictations, words, start] : counts) {
        UsageStats counted;
        counted.dictations = dictations;
        counted.words = words;
        EXPECT_EQ(RecordTexts::statistics(counted), start + " · сэкономлено 0 мин");
    }

    // Text retention titles 365 days as a year and the other choices as day counts. Audio
    // retention titles 0 as not keeping audio, and 1 takes the singular "день".
    const std::pair<std::int64_t, std::string> text[] = {{7, "7 дней"}, {30, "30 дней"}, {90, "90 дней"}, {365, "Год"}};
    for (const auto& [days, title] : text)
        EXPECT_EQ(RecordTexts::textRetentionTitle(days), title);
    const std::pair<std::int64_t, std::string> audio[] = {{0, "Не хранить"}, {1, "1 день"}, {7, "7 дней"}, {30, "30 дней"}};
    for (const auto& [days, title] : audio)
        EXPECT_EQ(RecordTexts::audioRetentionTitle(days), title);
}

// 2026-12-14 10:00 in Moscow (UTC+3).
const Date morning = Dates::fromUnix(1797231600);

TEST(DateTexts, DayTitlesAroundMidnightAndAcrossYears)
{
    // The zone is an IANA time zone name, so day starts and times follow that zone's offset.
    const DateTexts dates("Europe/Moscow");
    const Date midnight = dates.dayStart(morning);
    // The day start lies 36000 seconds, that is 10 hours, before the morning, so dayStart maps a
    // moment to its local midnight.
    EXPECT_EQ(Dates::toUnix(midnight), 1797195600); // 00:00 Moscow
    struct Case {
        Date date;
        std::string title;
    };
    // Both ends of the previous day, 60 seconds and a full 86400 seconds before midnight, are
    // yesterday. One second earlier is two days back and shows day and month. A date a year back
    // also shows its year.
    const Case cases[] = {
        {morning, "Сегодня"},
        {midnight + 60, "Сегодня"},      // 00:01
        {midnight - 60, "Вчера"},        // 23:59 the day before
        {midnight - 86400, "Вчера"},     // 00:00 the day before
        {midnight - 86400 - 1, "12 декабря"},
        {midnight - 86400 * 30, "14 ноября"},
        {midnight - 86400 * 365, "14 декабря 2025\u202fг."}, // ICU puts a narrow no-break space before the year mark
    };
    // Each date is first reduced to its day start, as the window groups records by day, and is
    // then titled against the fixed morning.
    for (const auto& c : cases)
        EXPECT_EQ(dates.dayTitle(dates.dayStart(c.date), morning), c.title) << Dates::toUnix(c.date);
    // Shortly after midnight, the evening before is already yesterday.
    EXPECT_EQ(dates.dayTitle(dates.dayStart(midnight - 60), midnight + 60), "Вчера");
}

TEST(DateTexts, TimesAndDaysFollowTheTimeZone)
{
    const DateTexts moscow("Europe/Moscow");
    const DateTexts utc("UTC");
    // This is 15300 seconds (4 h 15 min) after the 10:00 Moscow morning, which is 07:00 UTC. It
    // reads 11:15 in UTC and 14:15 in Moscow.
    const Date at = Dates::fromUnix(1797246900); // 11:15 UTC
    EXPECT_EQ(moscow.time(at), "14:15");
    EXPECT_EQ(utc.time(at), "11:15");
    // 23:30 UTC is already the next day in Moscow.
    const Date late = Dates::fromUnix(1797204600 + 86400);
    EXPECT_EQ(utc.dayTitle(utc.dayStart(late), late), "Сегодня");
    // The same moment falls into different days in the two zones, so their day starts differ.
    EXPECT_NE(moscow.dayStart(late), utc.dayStart(late));
    // Consecutive Moscow day starts here are exactly 86400 seconds apart.
    EXPECT_EQ(moscow.nextDayStart(morning) - moscow.dayStart(morning), 86400);
}

} // namespace
} // namespace orvane::history
