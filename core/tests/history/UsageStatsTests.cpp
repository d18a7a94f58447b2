/*
 * Checks UsageStats::compute over dictation records built against a fixed engine catalog. The
 * checks cover dictation and word counts, total audio seconds, time saved compared with typing,
 * cloud minutes per engine, the estimated cost, and the optional since date. Two catalog engines
 * are marked cloud with a price per minute. An engine id missing from the catalog adds audio and
 * words but no cloud minutes.
 */
#include <gtest/gtest.h>

#include "core/history/UsageStats.h"
#include "core/tests/history/HistoryTestSupport.h"

using namespace orvane;
using namespace orvane::test;

namespace {

const std::vector<UsageStats::Engine> catalog{
    {"local.parakeet.v3", false, 0},
    {"apple.speech", false, 0},
    {"cloud.openai", true, 0.006},
    {"cloud.deepgram", true, 0.0043},
};

// Repeats one word words times, separated by single spaces, so the expected word count is exact;
// zero words gives an empty text.
HistoryRecord dictation(Date date, std::string engine, int words, double seconds)
{
    std::string text;
    for (int i = 0; i < words; ++i)
        text += (i ? " слово" : "слово");
    HistoryRecord record = makeRecord(date, text);
    record.engineID = std::move(engine);
    record.audioDuration = seconds;
    return record;
}

} // namespace

TEST(UsageStats, AnEmptyListGivesZeros)
{
    UsageStats stats = UsageStats::compute({}, std::nullopt, catalog);
    EXPECT_EQ(stats, UsageStats{});
    EXPECT_EQ(stats.estimatedCloudCost(catalog), 0);
}

TEST(UsageStats, SavedTimeIsTypingAtFortyWordsAMinuteLessTheTimeSpokenNeverNegative)
{
    struct Case {
        int words;
        double seconds;
        double saved;
    };
    // Worked case: typing 80 words at 40 a minute takes 120 s, less 60 s spoken leaves 60 s saved.
    // 20 or 40 words take 30 or 60 s to type, which is not more than the 60 s spoken, so nothing
    // is saved.
    for (const Case& c : {Case{80, 60, 60}, Case{20, 60, 0}, Case{40, 60, 0}, Case{0, 0, 0}}) {
        auto stats = UsageStats::compute(
            {dictation(baseDate, "local.parakeet.v3", c.words, c.seconds)}, std::nullopt, catalog);
        EXPECT_EQ(stats.words, c.words);
        EXPECT_DOUBLE_EQ(stats.savedSeconds, c.saved) << c.words << " words in " << c.seconds << " s";
    }
    // A NaN audio duration gives 0 saved seconds, not NaN.
    auto nan = UsageStats::compute({dictation(baseDate, "", 5, std::nan(""))}, std::nullopt, catalog);
    EXPECT_EQ(nan.savedSeconds, 0);
}

TEST(UsageStats, CountsCloudMinutesPerEngineAndTheirCost)
{
    // Audio sums every record: 90+30+120+60+60+45 = 405 s. Only catalog cloud engines get minutes:
    // cloud.openai has 90+30 s = 2 min and cloud.deepgram has 120 s = 2 min.
    std::vector<HistoryRecord> records{
        dictation(baseDate, "cloud.openai", 10, 90),
        dictation(baseDate + 1, "cloud.openai", 10, 30),
        dictation(baseDate + 2, "cloud.deepgram", 10, 120),
        dictation(baseDate + 3, "local.parakeet.v3", 10, 60),
        dictation(baseDate + 4, "cloud.unknown", 10, 60),
    };
    // The recovered record has no text and no engine, yet it still counts as a dictation and adds
    // its 45 s of audio.
    HistoryRecord recovered = dictation(baseDate + 5, "", 0, 45);
    recovered.rawText = recovered.finalText = "";
    recovered.recovered = true;
    records.push_back(recovered);

    UsageStats stats = UsageStats::compute(records, std::nullopt, catalog);
    EXPECT_EQ(stats.dictations, 6);
    EXPECT_EQ(stats.words, 50);
    EXPECT_DOUBLE_EQ(stats.audioSeconds, 405);
    EXPECT_EQ(
        stats.cloudMinutesByEngine, (std::map<std::string, double>{{"cloud.openai", 2.0}, {"cloud.deepgram", 2.0}}));
    EXPECT_DOUBLE_EQ(stats.estimatedCloudCost(catalog), 2.0 * 0.006 + 2.0 * 0.0043);
    // An engine that has left the catalog costs nothing.
    EXPECT_DOUBLE_EQ(stats.estimatedCloudCost(std::vector<UsageStats::Engine>{catalog[2]}), 2.0 * 0.006);
}

TEST(UsageStats, SinceCountsRecordsOnOrAfterTheDate)
{
    std::vector<HistoryRecord> records{
        dictation(baseDate - 1, "cloud.openai", 3, 60),
        dictation(baseDate, "cloud.openai", 4, 90),
        dictation(baseDate + 1, "apple.speech", 5, 10),
    };
    // With since set to baseDate the earlier record drops out, leaving 4+5 = 9 words and 90+10 =
    // 100 s. Only the 90 s cloud.openai record gives cloud minutes, 1.5, because apple.speech is
    // not a cloud engine.
    UsageStats stats = UsageStats::compute(records, baseDate, catalog);
    EXPECT_EQ(stats.dictations, 2);
    EXPECT_EQ(stats.words, 9);
    EXPECT_DOUBLE_EQ(stats.audioSeconds, 100);
    EXPECT_EQ(stats.cloudMinutesByEngine, (std::map<std::string, double>{{"cloud.openai", 1.5}}));
}
