/*
 * Checks how a local speech engine's row on the models page turns a ModelManager status into its
 * status line, buttons, clickable dot and recommended badge. The first tests call the pure rule
 * functions on tables of cases. The fixture tests go through LocalModelRowModel, built on a real
 * SettingsStore and a ModelManager with stub backends. A manual scheduler and work queue let each
 * test decide when background work runs and when its results reach the UI side, so download,
 * preparation and removal are stepped through one at a time. A counter of settings writes shows
 * how many writes each action causes.
 */
#include "app/settings/models/LocalModelRow.h"

#include <gtest/gtest.h>

#include "app/tests/settings/models/StubBackend.h"
#include "core/common/DefaultsStore.h"
#include "core/tests/support/TempFolder.h"

namespace orvane::settings {
namespace {

using Status = ModelManager::Status;
using LocalModelRow::Action;
using LocalModelRow::Button;
using LocalModelRow::StatusLine;

TEST(LocalModelRowRules, StatusLineByStatus)
{
    struct Case {
        Status status;
        StatusLine line;
    };
    // Both in-progress statuses show the setup bar instead of a label, so their text, symbol and
    // tone stay empty. Needs-key and unavailable show plain text, and unavailable uses its reason
    // as that text.
    const std::vector<Case> cases{
        {Status::ready(), {StatusLine::Kind::label, "Готова", "checkmark.circle.fill", Tone::ok}},
        {Status::readyWithNote("Без словаря"), {StatusLine::Kind::label, "Без словаря", "checkmark.circle", Tone::warn}},
        {Status::downloading(0.3), {StatusLine::Kind::setupBar, "", "", Tone::off}},
        {Status::preparing(), {StatusLine::Kind::setupBar, "", "", Tone::off}},
        {Status::notDownloaded(), {StatusLine::Kind::label, "Не скачана", "arrow.down.circle", Tone::off}},
        {Status::needsKey(), {StatusLine::Kind::text, "Нужен ключ", "", Tone::off}},
        {Status::unavailable("Нет процессора AVX"), {StatusLine::Kind::text, "Нет процессора AVX", "", Tone::warn}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LocalModelRow::statusLine(c.status), c.line) << static_cast<int>(c.status.kind());
    }
}

TEST(LocalModelRowRules, ButtonsAndDotByStatusAndActiveFlag)
{
    // Of the two booleans after the texts, the first is set only on the prominent download and the
    // second only on the trash button.
    const Button makeActive{Action::activate, "Сделать активной", "", "", false, false};
    const Button trash{Action::remove, "", "trash", "Удалить модель с диска", false, true};
    const Button download{Action::download, "Скачать", "", "", false, false};
    const Button prominentDownload{Action::download, "Скачать", "", "", true, false};
    const std::string whisper(EngineID::whisperSmall);
    const std::string system(EngineID::appleSpeech);
    struct Case {
        Status status;
        bool active;
        std::string id;
        std::vector<Button> buttons;
        bool dot;
    };
    // Ready engines offer activation unless already active, and trash only for the whisper engine,
    // never the system one. A ready-with-note engine offers a plain download beside activation.
    // Not downloaded offers only the prominent download. In-progress, needs-key and unavailable
    // offer nothing. The dot is clickable only for the two ready kinds.
    const std::vector<Case> cases{
        {Status::ready(), false, whisper, {makeActive, trash}, true},
        {Status::ready(), true, whisper, {trash}, true},
        {Status::ready(), false, system, {makeActive}, true},
        {Status::ready(), true, system, {}, true},
        {Status::readyWithNote("n"), false, system, {makeActive, download}, true},
        {Status::readyWithNote("n"), true, system, {download}, true},
        {Status::notDownloaded(), false, whisper, {prominentDownload}, false},
        {Status::downloading(0.5), false, whisper, {}, false},
        {Status::preparing(), true, whisper, {}, false},
        {Status::needsKey(), false, whisper, {}, false},
        {Status::unavailable("r"), false, whisper, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.status.kind())) + (c.active ? " active " : " ") + c.id);
        EXPECT_EQ(LocalModelRow::actions(c.status, c.active, c.id), c.buttons);
        EXPECT_EQ(LocalModelRow::dotClickable(c.status), c.dot);
    }
}

TEST(LocalModelRowRules, TheBadgeFollowsTheDefaultEngineOnly)
{
    for (const auto& row : EngineCatalog::all()) {
        // Only the whisper turbo compact engine carries the badge; the fixture below finds that
        // same engine active on untouched settings.
        EXPECT_EQ(LocalModelRow::isRecommended(row.id), row.id == EngineID::whisperTurboCompact) << row.id;
    }
}

class LocalModelRowTest : public ::testing::Test {
protected:
    LocalModelRowTest()
    {
        // Counts every settings write, so tests can check that an action writes once or not at
        // all.
        settings.setOnChange([this](const AppSettings&, const AppSettings&) { ++changes; });
    }
    std::unique_ptr<LocalModelRowModel> row(const std::shared_ptr<test::StubBackend>& backend)
    {
        // The row reads time from the manual scheduler's clock, so the elapsed time its setup bar
        // sees follows the test rather than real time.
        return std::make_unique<LocalModelRowModel>(
            settings, models, backend->info(), [this] { return ui.clock().uptime(); });
    }

    test::TempFolder folder;
    DefaultsStore defaults{folder / "defaults.json"};
    ManualScheduler ui;
    ManualWork work;
    SettingsStore settings{defaults, ui};
    // Only the compact backend starts ready. Small keeps the stub's default availability, which
    // the row shows as not downloaded.
    std::shared_ptr<test::StubBackend> small = std::make_shared<test::StubBackend>(EngineID::whisperSmall);
    std::shared_ptr<test::StubBackend> compact
        = std::make_shared<test::StubBackend>(EngineID::whisperTurboCompact, EngineAvailability::ready());
    ModelManager models{{small, compact}, ui, work};
    int changes = 0;
};

TEST_F(LocalModelRowTest, MakingAnEngineActiveIsOneSettingsWrite)
{
    small->availability_ = EngineAvailability::ready();
    auto smallRow = row(small);
    auto compactRow = row(compact);
    // No settings have been written yet, and the compact engine is already active.
    ASSERT_TRUE(compactRow->active());
    EXPECT_FALSE(smallRow->active());
    EXPECT_TRUE(compactRow->recommended());
    EXPECT_FALSE(smallRow->recommended());

    int rowChanges = 0;
    QObject::connect(compactRow.get(), &LocalModelRowModel::changed, [&] { ++rowChanges; });
    smallRow->clickDot();
    EXPECT_EQ(settings.settings().recognition.activeEngineID, EngineID::whisperSmall);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(compactRow->active());
    EXPECT_GT(rowChanges, 0) << "the other row hears that it is no longer active";
    EXPECT_TRUE(compactRow->recommended()) << "the badge stays with the default";

    // A second dot click and an explicit activate on the engine that is now active must both leave
    // the settings store untouched.
    smallRow->clickDot();
    smallRow->trigger("activate");
    EXPECT_EQ(changes, 1) << "an engine already active writes nothing new";
}

TEST_F(LocalModelRowTest, ADownloadStartedInTheRowShowsTheSetupBarAndEndsReady)
{
    auto smallRow = row(small);
    EXPECT_EQ(smallRow->statusKind(), "label");
    EXPECT_EQ(smallRow->statusText(), "Не скачана");
    smallRow->clickDot();
    EXPECT_EQ(changes, 0) << "an engine that is not downloaded cannot be made active";
    smallRow->trigger("remove");
    EXPECT_EQ(small->deletes, 0) << "a button the row does not offer does nothing";

    // A single progress report of a quarter, with no note.
    small->reports = {{0.25, std::nullopt}};
    smallRow->trigger("download");
    EXPECT_EQ(smallRow->statusKind(), "setupBar");
    EXPECT_TRUE(smallRow->buttons().isEmpty());
    {
        // Inside this scope, runPending delivers the reported progress to the row. release() then
        // lets the download finish before the scope ends.
        test::WorkRunner runner(work, *small);
        ASSERT_TRUE(small->waitUntilReported());
        ui.runPending();
        auto* bar = qobject_cast<ModelSetupBarModel*>(smallRow->setupBar());
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(bar->compact());
        // A quarter of the download fills a quarter of the first half of a two-step bar: 0.25 ×
        // 0.5 = 0.125.
        EXPECT_DOUBLE_EQ(bar->value(), 0.125) << "the whisper engines are prepared after the download";
        small->release();
    }
    ui.runPending(); // download done: the preparation starts
    EXPECT_EQ(smallRow->statusKind(), "setupBar");
    // The preparation runs on the work queue. Its ready status reaches the row only after the next
    // runPending.
    work.runAll();
    ui.runPending();
    EXPECT_EQ(smallRow->statusText(), "Готова");
    EXPECT_EQ(smallRow->statusTone(), "ok");
    // Ready and not active, so the row offers activate and then trash.
    ASSERT_EQ(smallRow->buttons().size(), 2);
    EXPECT_EQ(smallRow->buttons()[0].toMap()["title"], "Сделать активной");

    // Removal also passes through the work queue and then the UI queue. Only after both does the
    // stub count the delete and the row fall back to not downloaded.
    smallRow->trigger("remove");
    work.runAll();
    ui.runPending();
    EXPECT_EQ(small->deletes, 1);
    EXPECT_EQ(smallRow->statusText(), "Не скачана");
}

} // namespace
} // namespace orvane::settings
