/*
 * Tests the About rules and model. AboutRules turns a history store into statistics and then into
 * four display tiles, formats costs and names the reset backup file. AboutSettingsModel is built
 * on recorded fake services: statistics reads are queued until answer() runs them, the
 * records-changed subscription is kept so the test can fire it, and actions append to calls. This
 * lets the tests check ordering between overlapping reads, teardown, and a reset that backs up
 * before it writes.
 */
#include <fstream>

#include "app/settings/about/AboutRules.h"
#include "app/settings/about/AboutSettingsModel.h"
#include "app/tests/settings/general/PageFixture.h"
#include "core/common/Json.h"
#include "core/tests/history/HistoryTestSupport.h"
#include "core/tests/support/TempFolder.h"

namespace orvane::test {
namespace {

using settings::AboutSettingsModel;
namespace Rules = settings::AboutRules;

// One local engine that is not billed and one cloud engine priced 0.006, which the cost checks
// below read as per minute.
const std::vector<UsageStats::Engine> catalog{{"local.parakeet.v3", false, 0}, {"cloud.openai", true, 0.006}};
// A fixed clock shared by the rules, the model and the record dates.
constexpr Date now = 800'000'000; // 2026-05-09

// Builds a record daysAgo days before now with a text of exactly words words (empty when words is
// 0) on the given engine and with the given spoken seconds.
HistoryRecord dictation(double daysAgo, std::string engine, int words, double seconds)
{
    std::string text;
    for (int i = 0; i < words; ++i)
        text += (i ? " слово" : "слово");
    HistoryRecord record = makeRecord(now - daysAgo * 86400, text);
    record.engineID = std::move(engine);
    record.audioDuration = seconds;
    return record;
}

TEST(AboutRules, AnEmptyHistoryGivesZerosAndAHistoryBeingReadGivesDots)
{
    // Statistics{} means read and empty, so every tile shows zero; std::nullopt means not read
    // yet, so every value shows an ellipsis.
    const auto tiles = Rules::tiles(Rules::Statistics{}, catalog);
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[0], (Rules::Tile{"0", "диктовок", "waveform", "blue"}));
    EXPECT_EQ(tiles[1], (Rules::Tile{"0", "слов надиктовано", "text.word.spacing", "purple"}));
    EXPECT_EQ(tiles[2], (Rules::Tile{"0 мин", "сэкономлено", "clock.fill", "green"}));
    EXPECT_EQ(tiles[3], (Rules::Tile{"$0.00", "облако за 30 дней", "cloud.fill", "orange"}));
    for (const auto& tile : Rules::tiles(std::nullopt, catalog))
        EXPECT_EQ(tile.value, "…") << tile.label;
}

TEST(AboutRules, EveryStoredDictationCountsAndOnlyTheMonthsCost)
{
    TempFolder folder;
    HistoryStore store(folder.path());
    // An empty store yields exactly the default Statistics.
    EXPECT_EQ(Rules::statistics(store, Rules::thirtyDaysBefore(now), catalog), Rules::Statistics{});
    store.add(dictation(1, "cloud.openai", 120, 60));
    // This record is 31 days old: it counts in the totals but falls outside the thirty-day window,
    // which is why the month has 13 dictations and the cost comes from the 60-second record alone.
    store.add(dictation(31, "cloud.openai", 2000, 600));
    for (int i = 0; i < 12; ++i)
        store.add(dictation(2 + i, "local.parakeet.v3", 0, 0));
    // However many records a page holds, the figures are those of the whole history.
    for (const std::size_t pageSize : {std::size_t{1}, std::size_t{5}, std::size_t{500}}) {
        // Reading in pages of one, five or five hundred records must give the same figures, so
        // paging can neither drop nor repeat records.
        const auto read = Rules::statistics(store, Rules::thirtyDaysBefore(now), catalog, pageSize);
        const auto tiles = Rules::tiles(read, catalog);
        EXPECT_EQ(tiles[0].value, "14") << pageSize;
        EXPECT_EQ(tiles[1].value, "2120") << pageSize;
        // 2120 words at 40 a minute are 53 minutes of typing, less 11 spoken.
        EXPECT_EQ(tiles[2].value, "42 мин") << pageSize;
        EXPECT_EQ(tiles[3].value, "$0.01") << "one cloud minute of the last thirty days at 0.006";
        EXPECT_EQ(read.month.dictations, 13) << pageSize;
    }
}

TEST(AboutRules, CostsAreWrittenWithAPointAndTwoDecimals)
{
    struct Case {
        double dollars;
        const char* text;
    };
    // Rounding to two places gives 12.345 → "$12.35"; a non-finite amount is shown as zero
    // dollars.
    for (const Case& c : {Case{0, "$0.00"}, {1.5, "$1.50"}, {12.345, "$12.35"}, {1234.5, "$1234.50"},
             {std::numeric_limits<double>::infinity(), "$0.00"}}) {
        EXPECT_EQ(Rules::costText(c.dollars), c.text) << c.dollars;
    }
}

TEST(AboutRules, ThirtyDaysBackAndTheBackupName)
{
    // Thirty days are counted in calendar days, not as a fixed number of seconds, hence the
    // one-hour tolerance.
    EXPECT_NEAR(Rules::thirtyDaysBefore(now), now - 30 * 86400, 3600) << "a summer time change may shift an hour";
    const auto path = Rules::backupPath("/tmp/x", now);
    EXPECT_EQ(path.parent_path(), "/tmp/x");
    // The backup goes into the given folder, named by date and saved as JSON.
    EXPECT_TRUE(path.filename().string().starts_with("settings-before-reset-2026-05-"));
    EXPECT_EQ(path.extension(), ".json");
}

class AboutModelTest : public PageFixture {
protected:
    std::unique_ptr<AboutSettingsModel> make()
    {
        // The read service only queues a closure; done runs when answer() or the test calls it,
        // and each closure reads the store as it is at that moment.
        return std::make_unique<AboutSettingsModel>(AboutSettingsModel::Services{store, ui,
            [this](Date monthStart, std::function<void(Rules::Statistics)> done) {
                // Answered when the test says so, as the history queue would later.
                reads.push_back([this, monthStart, done] { done(Rules::statistics(history, monthStart, catalog)); });
            },
            [this](std::function<void()> handler) {
                // The model's records-changed handler is kept so the test can fire it; the
                // returned unsubscriber clears it, which shows whether the model let go.
                onRecords = std::move(handler);
                return [this] { onRecords = nullptr; };
            },
            catalog, [] { return now; }, "1.2.3",
            "/logs", "/data", folder.path() / "orvane",
            [this](const std::filesystem::path& p) { calls.push_back("open " + p.string()); },
            [this] { calls.push_back("activate"); },
            [this](const std::string& id) { calls.push_back("window " + id); }, [] { return true; },
            [this] { return autoChecks; },
            [this](bool on) { autoChecks = on; }, [this] { calls.push_back("check"); },
            [this] { calls.push_back("notes"); }});
    }

    TempFolder folder;
    ui::UIState ui{defaults, {{"Привет", "hand.wave.fill", "orange"}, {"Разрешения", "lock.shield.fill", "green"}}};
    // Answers the readings asked for so far, in order.
    void answer()
    {
        auto pending = std::move(reads);
        reads.clear();
        for (auto& read : pending)
            read();
    }
    std::string dictations(AboutSettingsModel& model) const
    {
        // Tile 0 is the dictation count; its value is read from the QVariantMap the model hands to
        // QML.
        return model.tiles().at(0).toMap().value("value").toString().toStdString();
    }

    HistoryStore history{folder.path() / "history"};
    std::vector<std::function<void()>> reads;
    std::vector<std::string> calls;
    bool autoChecks = true;
    std::function<void()> onRecords;
};

TEST_F(AboutModelTest, ResetKeepsTheSettingsInADatedFileAndSaysWhere)
{
    given([](AppSettings& s) {
        s.text.dictionary.addPhrase("жпт", std::string("GPT"));
        s.general.onboardingCompleted = true;
    });
    const AppSettings before = store.settings();
    auto model = make();
    model->askReset();
    EXPECT_TRUE(model->showResetConfirm());
    const auto expected = Rules::backupPath(folder.path() / "orvane", now);
    EXPECT_EQ(model->resetConfirmText().toStdString(), "Текущие настройки сохранятся в файл " + expected.string() + ".");

    // Confirming writes the current settings to the dated file first, then restores defaults but
    // keeps the onboarding flag, and reports the path.
    model->confirmReset();
    EXPECT_FALSE(model->showResetConfirm());
    std::ifstream in(expected);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(AppSettings::fromJson(json::parse(text)), before);
    AppSettings defaults;
    defaults.general.onboardingCompleted = true;
    EXPECT_EQ(store.settings(), defaults) << "everything but the onboarding flag is back to its default";
    EXPECT_EQ(model->resetResult().toStdString(), "Прежние настройки сохранены в файл " + expected.string() + ".");
}

TEST_F(AboutModelTest, ACopyThatCannotBeWrittenLeavesTheSettingsAsTheyWere)
{
    given([](AppSettings& s) { s.audio.trimSilence = false; });
    auto model = make();
    model->askReset();
    // The dated file exists already (a second reset within the same second).
    std::filesystem::create_directories(folder.path() / "orvane");
    // A file already at the backup path makes the backup fail, so confirmReset must leave the
    // settings untouched and report why.
    std::ofstream(Rules::backupPath(folder.path() / "orvane", now)) << "{}";
    model->confirmReset();
    EXPECT_FALSE(store.settings().audio.trimSilence);
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(model->resetResult().startsWith("Настройки не сброшены: "));
}

TEST_F(AboutModelTest, DismissingTheDialogChangesNothing)
{
    auto model = make();
    model->askReset();
    model->dismissReset();
    EXPECT_FALSE(model->showResetConfirm());
    EXPECT_TRUE(changes.empty());
    // Dismissing creates no backup folder at all.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "orvane"));
}

TEST_F(AboutModelTest, ActionsReachTheirServices)
{
    auto model = make();
    EXPECT_EQ(model->versionText(), "Версия 1.2.3");
    // The onboarding flow is moved off its first step so the test can check that restarting it
    // goes back to index 0.
    ui.onboarding.flow().go(1);
    model->openLogFolder();
    model->openDataFolder();
    model->restartOnboarding();
    model->checkForUpdates();
    model->showReleaseNotes();
    EXPECT_EQ(calls,
        (std::vector<std::string>{"open /logs", "open /data", "activate", "window onboarding", "check", "notes"}));
    EXPECT_EQ(ui.onboarding.flow().index(), 0);
}

TEST_F(AboutModelTest, TheUpdateToggleShowsEachNewStateAtOnce)
{
    auto model = make();
    EXPECT_TRUE(model->automaticChecks());
    model->setAutomaticChecks(false);
    EXPECT_FALSE(model->automaticChecks());
    // Each change bumps the shared updates tick once, so views bound to it refresh immediately.
    EXPECT_EQ(ui.settings.updatesTick(), 1);
    model->setAutomaticChecks(true);
    EXPECT_TRUE(model->automaticChecks());
    EXPECT_EQ(ui.settings.updatesTick(), 2);
}

TEST_F(AboutModelTest, TilesShowTheStoredRecordsOnceReadAndFollowTheirChanges)
{
    for (int i = 0; i < 14; ++i)
        history.add(dictation(i, "local.parakeet.v3", 3, 2));
    auto model = make();
    EXPECT_EQ(dictations(*model), "…") << "nothing is counted before the store answered";
    answer();
    EXPECT_EQ(dictations(*model), "14") << "every stored dictation, not a recent few";

    // Two changes in a row: the answer to the first is out of date by the time it comes.
    history.add(dictation(0, "local.parakeet.v3", 3, 2));
    ASSERT_TRUE(onRecords);
    // Two notifications queue two reads; one more record is added before either is answered, so
    // the store holds 17 when they run.
    onRecords();
    history.add(dictation(0, "local.parakeet.v3", 3, 2));
    onRecords();
    ASSERT_EQ(reads.size(), 2u);
    history.add(dictation(0, "local.parakeet.v3", 3, 2));
    // The newer read is answered first; the older one is answered afterwards and must be
    // discarded.
    reads.back()();
    EXPECT_EQ(dictations(*model), "17");
    reads.front()();
    EXPECT_EQ(dictations(*model), "17") << "an older answer never replaces a newer one";
    reads.clear();
    EXPECT_EQ(model->tiles().at(3).toMap().value("color").toString(), "orange");

    // A read is left pending while the model is destroyed; running it afterwards must reach no
    // model, and destruction calls the unsubscriber, which clears onRecords.
    onRecords();
    model.reset();
    answer(); // the page is gone: its answer goes nowhere
    EXPECT_FALSE(onRecords) << "the page stops listening when it goes";
}

} // namespace
} // namespace orvane::test
