/*
 * Tests the About settings page as QML: a QuickTestWindow loads AboutPage.qml with an
 * AboutSettingsModel set as its viewModel. The fixture answers the statistics request at once from
 * a temporary history store filled with three dictations, so the tiles hold figures as soon as the
 * page loads. Clicks on the page are checked against the calls list, the autoChecks flag and the
 * settings store, which is shared with PageFixture.
 */
#include "app/settings/about/AboutRules.h"
#include "app/settings/about/AboutSettingsModel.h"
#include "app/tests/settings/general/PageFixture.h"
#include "core/tests/history/HistoryTestSupport.h"
#include "core/tests/support/TempFolder.h"
#include "kit/tests/support/QuickTestWindow.h"

namespace orvane::test {
namespace {

using settings::AboutSettingsModel;

// A fixed "now", passed to the model's clock, so day offsets and the backup file name come out the
// same on every run.
constexpr Date today = 800'000'000;

class AboutPageTest : public PageFixture {
protected:
    AboutPageTest()
    {
        // Three records, one per day, each ten words and 90 seconds on the priced cloud engine.
        // Expected tiles: 3 dictations, and a cost of 3 × 1.5 min × 0.006 = 0.027, shown as
        // "$0.03".
        for (int i = 0; i < 3; ++i) {
            HistoryRecord record
                = makeRecord(today - i * 86400, "раз два три четыре пять шесть семь восемь девять десять");
            record.engineID = "cloud.openai";
            record.audioDuration = 90;
            records.push_back(record);
        }
        // model is built before the constructor body runs, while records is still empty; this
        // notification makes it read again once the records are there.
        model.recordsChanged();
    }

    // The page reaches the model only through this viewModel property.
    QVariantMap properties() { return {{"viewModel", QVariant::fromValue(static_cast<QObject*>(&model))}}; }

    TempFolder folder;
    ui::UIState ui{defaults, {{"Привет", "hand.wave.fill", "orange"}}};
    std::vector<HistoryRecord> records;
    const std::vector<UsageStats::Engine> engines{{"cloud.openai", true, 0.006}};
    std::vector<std::string> calls;
    bool autoChecks = false;
    bool updatesItself = true;
    // The statistics service fills a store in the temp folder and calls done before it returns, so
    // the tiles are ready without waiting.
    AboutSettingsModel model{{store, ui,
        [this](Date monthStart, std::function<void(settings::AboutRules::Statistics)> done) {
            HistoryStore history(folder.path() / "history");
            for (const HistoryRecord& record : records)
                history.add(record);
            done(settings::AboutRules::statistics(history, monthStart, engines));
        },
        {},
        engines, [] { return today; }, "1.2.3", "/logs", "/data", folder.path() / "config",
        [this](const std::filesystem::path& p) { calls.push_back("open " + p.string()); }, {}, {},
        [this] { return updatesItself; }, [this] { return autoChecks; }, [this](bool on) { autoChecks = on; }, [this] { calls.push_back("check"); },
        [this] { calls.push_back("notes"); }}};
};

TEST_F(AboutPageTest, ShowsTheStatisticsAndRunsItsActions)
{
    QuickTestWindow window(QUrl("qrc:/qt/qml/OrvaneAboutPage/AboutPage.qml"), properties(), QSize(760, 1100));
    ASSERT_TRUE(window.loaded());
    window.screenshot("settings-about-page");
    EXPECT_EQ(window.item("about.stat.0")->property("value").toString(), "3");
    EXPECT_EQ(window.item("about.stat.3")->property("value").toString(), "$0.03");

    window.click("about.openLog");
    window.click("about.releaseNotes");
    window.click("about.automaticChecks.switch");
    // The switch changes autoChecks through its setter and adds nothing to calls, so only the
    // folder open and the release notes show up here.
    EXPECT_EQ(calls, (std::vector<std::string>{"open /logs", "notes"}));
    EXPECT_TRUE(autoChecks);
    EXPECT_TRUE(window.item("about.automaticChecks.switch")->property("checked").toBool());
}

TEST_F(AboutPageTest, ABuildThatDoesNotUpdateItselfOffersNoUpdateControls)
{
    updatesItself = false;
    QuickTestWindow window(QUrl("qrc:/qt/qml/OrvaneAboutPage/AboutPage.qml"), properties(), QSize(760, 1100));
    ASSERT_TRUE(window.loaded());
    window.screenshot("settings-about-no-updates");
    EXPECT_FALSE(window.shows("about.automaticChecks"));
    EXPECT_FALSE(window.shows("about.checkForUpdates"));
    ASSERT_TRUE(window.shows("about.version"));
    // Without self-update, the version row's subtitle shows the model's fixed explanation in place
    // of the update controls.
    EXPECT_EQ(window.item("about.version")->property("subtitle").toString(), AboutSettingsModel::updatesHow());
    EXPECT_FALSE(AboutSettingsModel::updatesHow().isEmpty());
    EXPECT_TRUE(window.shows("about.releaseNotes")) << "the release notes are there whatever the build";
}

TEST_F(AboutPageTest, TheResetDialogSaysWhereTheSettingsGoAndKeepsThem)
{
    given([](AppSettings& s) { s.audio.trimSilence = false; });
    QuickTestWindow window(QUrl("qrc:/qt/qml/OrvaneAboutPage/AboutPage.qml"), properties(), QSize(760, 1100));
    ASSERT_TRUE(window.loaded());
    window.click("about.resetAsk");
    window.settle();
    // The expected backup path is worked out with the same rule and clock the model uses, so the
    // file can be checked for after the reset.
    const auto backup = settings::AboutRules::backupPath(folder.path() / "config", today);
    EXPECT_TRUE(window.shows("about.resetConfirm"));
    EXPECT_TRUE(ui.settings.showResetConfirm());
    window.screenshot("settings-about-reset-dialog");

    window.click("about.resetCancel");
    window.settle();
    EXPECT_FALSE(ui.settings.showResetConfirm());
    // trimSilence was set away from its default, so it shows whether a reset really happened.
    EXPECT_FALSE(store.settings().audio.trimSilence) << "dismissing changes nothing";

    // The dialog takes the keys: Escape dismisses it too.
    window.click("about.resetAsk");
    window.settle();
    ASSERT_TRUE(window.shows("about.resetConfirm"));
    window.key(Qt::Key_Escape);
    window.settle();
    EXPECT_FALSE(ui.settings.showResetConfirm());
    EXPECT_FALSE(window.shows("about.resetConfirm"));
    EXPECT_FALSE(store.settings().audio.trimSilence);

    window.click("about.resetAsk");
    window.settle();
    window.click("about.resetConfirm");
    window.settle();
    // Confirming restores the default value and leaves the earlier settings in the dated backup
    // file.
    EXPECT_TRUE(store.settings().audio.trimSilence);
    EXPECT_TRUE(std::filesystem::exists(backup));
    window.screenshot("settings-about-after-reset");
}

} // namespace
} // namespace orvane::test
