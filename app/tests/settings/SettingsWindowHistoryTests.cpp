/*
 * Tests what the settings window shows of stored history. The history section hosts the history
 * window's page and shares its state, and the about page counts every stored record, not just the
 * recent ones the app model keeps. Records are added straight to the history store. Because store
 * work runs on its own queue, the tests poll with a one-minute limit and settle the main thread
 * between checks. A parameterized suite applies a single delete, a retention purge and a full
 * clear through the history view model, then checks the count.
 */
#include <chrono>
#include <thread>

#include "app/history/window/HistoryWindow.h"
#include "app/settings/pages/PageRegistry.h"
#include "app/settings/window/SettingsWindowContent.h"
#include "app/tests/shell/ShellFixture.h"
#include "kit/quickhost/QuickSetup.h"
#include "kit/tests/support/QuickTestWindow.h"

namespace orvane::test {
namespace {

using settings::PageEntry;
using settings::PageServices;
using ui::SettingsSection;

// What the settings window shows of the stored history: its section, and the
// about page's figures as the history changes.
class SettingsWindowHistory : public ShellTest { };

// A player that ignores play and stop, so history windows can be built without sound.
class NoSound final : public ClipPlayer {
public:
    void play(std::vector<float>, double) override { }
    void stop() override { }
};

TEST_F(SettingsWindowHistory, TheHistorySectionShowsTheHistoryView)
{
    AppModel& app = build();
    HistoryRecord record;
    record.id = Uuid::random();
    // One minute before the fixture clock's now.
    record.date = main.clock().now() - 60;
    record.rawText = "запись для раздела истории";
    record.finalText = "Запись для раздела истории: review";
    record.engineID = "local.parakeet.v3";
    record.modeName = "Как есть";
    app.history().add(record);
    NoSound player;
    history::HistoryWindow historyWindow(app, player, main);
    PageRegistry pages = settings::builtInPages();
    // The history window's page is registered for the history section, and navigation goes there
    // before the window is built, so the window opens on it.
    pages.add(SettingsSection::history, historyWindow.settingsPage());
    app.ui().settings.navigation.go(SettingsSection::history);

    QuickTestWindow window(settings::makeSettingsWindowContent(app, pages), QSize(900, 640));
    ASSERT_TRUE(window.loaded());
    // With a page registered, the empty placeholder does not show.
    EXPECT_FALSE(window.shows("emptyPage.title"));
    EXPECT_TRUE(window.shows("history.search"));
    // The records are read on the history's queue and shown on the main thread.
    auto showsTheRecord = [this](QuickTestWindow& w) {
        // Polls every 10 ms for up to 60 s, settling the fixture and the window each time, until
        // the first row appears; the result says whether it did.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!w.shows("history.row.1.compact") && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            settle();
            w.settle();
        }
        return w.shows("history.row.1.compact");
    };
    ASSERT_TRUE(showsTheRecord(window));
    window.screenshot("settings-history-section");

    // The section and the history window share their state: a search typed
    // in one is the other's.
    window.type("history.search", "review");
    // A query typed in the section is stored in the shared UI history state.
    EXPECT_EQ(app.ui().history.query.get(), "review");

    // At the smallest window, in both palettes.
    for (const bool dark : {false, true}) {
        // The palette is set before each window is built and reset to light at the end, so later
        // tests start light.
        kit::QuickSetup::useDarkPalette(dark);
        QuickTestWindow smallest(settings::makeSettingsWindowContent(app, pages), QSize(760, 540));
        ASSERT_TRUE(smallest.loaded());
        EXPECT_TRUE(showsTheRecord(smallest)) << dark;
        const std::string palette = dark ? "dark" : "light";
        smallest.screenshot("settings-smallest-history-" + palette);
        // The toolbar's menus and the delete-all question, made when first wanted, in this room too.
        auto shown = [&](const QString& name) {
            settle();
            smallest.settle();
            return smallest.shows(name);
        };
        // Opens the mode filter menu, expects its "all" entry, then closes it with Escape.
        smallest.click("history.modeFilter");
        EXPECT_TRUE(shown("history.modeFilter.all")) << dark;
        smallest.screenshot("settings-smallest-history-mode-menu-" + palette);
        smallest.key(Qt::Key_Escape);
        EXPECT_FALSE(shown("history.modeFilter.all")) << dark;
        // The storage menu leads to clear, which asks for confirmation; Escape dismisses the
        // question.
        smallest.click("history.storage");
        ASSERT_TRUE(shown("history.clear")) << dark;
        smallest.screenshot("settings-smallest-history-storage-menu-" + palette);
        smallest.click("history.clear");
        ASSERT_TRUE(shown("history.clearQuestion.confirm")) << dark;
        smallest.screenshot("settings-smallest-history-clear-question-" + palette);
        smallest.key(Qt::Key_Escape);
        EXPECT_FALSE(shown("history.clearQuestion.confirm")) << dark;
    }
    kit::QuickSetup::useDarkPalette(false);
}

TEST_F(SettingsWindowHistory, TheAboutPageCountsEveryStoredDictationNotTheRecentFew)
{
    AppModel& app = build();
    // Fourteen records a minute apart, each with four words, so the tiles should read 14
    // dictations and 14 × 4 = 56 words.
    for (int i = 0; i < 14; ++i) {
        HistoryRecord record;
        record.id = Uuid::random();
        record.date = main.clock().now() - 60 * (i + 1);
        record.rawText = record.finalText = "четыре слова в записи";
        record.engineID = "local.parakeet.v3";
        app.history().add(record);
    }
    // The app model keeps only the newest recentRecordCount records, while the tiles must count
    // all 14 in the store.
    app.setRecent(app.history().newest(recentRecordCount));
    ASSERT_EQ(app.recent().size(), recentRecordCount);

    const PageEntry* about = settings::builtInPages().find(SettingsSection::about);
    ASSERT_NE(about, nullptr);
    PageServices services{app, app.environment()};
    std::unique_ptr<QObject> model = about->makeViewModel(services);
    // Runs pending main-thread work before the tiles are read.
    settle();
    const QVariantList tiles = model->property("tiles").toList();
    ASSERT_EQ(tiles.size(), 4);
    EXPECT_EQ(tiles[0].toMap().value("value").toString(), "14");
    EXPECT_EQ(tiles[1].toMap().value("value").toString(), "56");
}

// The about page's figures follow every change of the stored history, also
// of records older than the recent ones the root model keeps.
struct HistoryChange {
    std::string name;
    // Makes the change through the history window's model; `waitUntil` runs
    // the main thread's work until the condition holds (false after a minute).
    std::function<void(history::HistoryViewModel&, const std::vector<HistoryRecord>& older,
        const std::function<bool(std::function<bool()>)>& waitUntil)>
        change;
    std::string dictationsAfter;
};

// Each parameter supplies a name, a change and the dictation count expected after it.
class AboutFiguresFollowTheHistory : public SettingsWindowHistory, public ::testing::WithParamInterface<HistoryChange> { };

TEST_P(AboutFiguresFollowTheHistory, AfterTheChange)
{
    AppModel& app = build();
    // Ten recent records, and four from two weeks ago beyond them.
    std::vector<HistoryRecord> older;
    for (int i = 0; i < 14; ++i) {
        HistoryRecord record;
        record.id = Uuid::random();
        // Records 10 to 13 are pushed back a further 14 × 86400 seconds, so they fall beyond the
        // newest ones and are kept in older.
        record.date = main.clock().now() - 60 * (i + 1) - (i >= 10 ? 14 * 86400 : 0);
        record.rawText = record.finalText = "четыре слова в записи";
        record.engineID = "local.parakeet.v3";
        app.history().add(record);
        if (i >= 10)
            older.push_back(record);
    }
    app.setRecent(app.history().newest(recentRecordCount));
    NoSound player;
    history::HistoryWindow historyWindow(app, player, main);
    PageServices services{app, app.environment()};
    std::unique_ptr<QObject> about = settings::builtInPages().find(SettingsSection::about)->makeViewModel(services);
    // Reads the first tile's value, or an empty string until the page has four tiles.
    auto dictations = [&] {
        const QVariantList tiles = about->property("tiles").toList();
        return tiles.size() == 4 ? tiles[0].toMap().value("value").toString().toStdString() : std::string();
    };
    // The history window's store work runs on a queue of its own.
    auto waitUntil = [this](std::function<bool()> condition) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Settles once even if the condition already holds.
        settle();
        while (!condition() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            settle();
        }
        return condition();
    };
    // The starting count must be 14 before any change is made.
    ASSERT_TRUE(waitUntil([&] { return dictations() == "14"; })) << dictations();
    // Compared after the change to show that it left the recent records alone.
    const std::vector<HistoryRecord> recentBefore = app.recent();

    const HistoryChange& c = GetParam();
    c.change(historyWindow.model(), older, waitUntil);
    EXPECT_TRUE(waitUntil([&] { return dictations() == c.dictationsAfter; })) << c.name << ": " << dictations();
    // A full clear also empties the recent records, so that comparison is skipped.
    if (c.dictationsAfter != "0") {
        EXPECT_EQ(app.recent(), recentBefore) << "the change lies beyond the recent records";
    }
}

INSTANTIATE_TEST_SUITE_P(SettingsWindow, AboutFiguresFollowTheHistory,
    ::testing::Values(
        HistoryChange{"DeleteAnOlderRecord",
            [](history::HistoryViewModel& model, const std::vector<HistoryRecord>& older, const auto&) {
                // Removes one of the two-week-old records, leaving 13.
                model.remove(older.back());
            },
            "13"},
        HistoryChange{"PurgeByAShorterTextRetention",
            [](history::HistoryViewModel& model, const std::vector<HistoryRecord>&, const auto& waitUntil) {
                // What goes is counted on the queue first, and asked about.
                model.setTextRetention(7);
                ASSERT_TRUE(waitUntil([&] { return model.retentionQuestion().has_value(); }));
                EXPECT_EQ(model.retentionQuestion()->removedRecords, 4u);
                model.confirmRetention();
            },
            "10"},
        HistoryChange{"ClearTheHistory",
            [](history::HistoryViewModel& model, const std::vector<HistoryRecord>&, const auto&) { model.deleteAll(); },
            "0"}),
    [](const ::testing::TestParamInfo<HistoryChange>& info) { return info.param.name; });

} // namespace
} // namespace orvane::test
