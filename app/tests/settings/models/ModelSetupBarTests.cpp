/*
 * Checks the bar shown while a local engine is downloaded and then prepared. It covers the compact
 * text for each phase, and how the bar splits into a download step and a preparation step when the
 * engine needs compiling. It also covers how preparation progress grows with an injected clock.
 * The fixture pairs one stub backend with a ModelManager driven by a manual scheduler and work
 * queue. It builds engine entries with or without the compile capability, so one status can be
 * viewed as a one-step or a two-step setup.
 */
#include "app/settings/models/ModelSetupBar.h"

#include <cmath>

#include <gtest/gtest.h>

#include "app/tests/settings/models/StubBackend.h"
#include "core/common/Scheduler.h"
#include "core/services/EngineCapabilities.h"

namespace orvane::settings {
namespace {

using Phase = ModelSetupProgress::Phase;

TEST(ModelSetupBarText, CompactTextByPhase)
{
    struct Case {
        Phase phase;
        std::string text;
    };
    // A download shows its note, or nothing. Preparation minutes are whole, rounded down, and
    // appear only from 60 seconds on, so 119.9 s still reads 1 min.
    const std::vector<Case> cases{
        {Phase::downloading(0.3, "120 из 632 МБ"), "120 из 632 МБ"},
        {Phase::downloading(0.3), ""},
        {Phase::preparing(0), "Подготовка"},
        {Phase::preparing(59), "Подготовка"},
        {Phase::preparing(60), "Подготовка · 1 мин"},
        {Phase::preparing(119.9), "Подготовка · 1 мин"},
        {Phase::preparing(120), "Подготовка · 2 мин"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ModelSetupBar::shortText(c.phase), c.text) << c.phase.elapsed;
    }
}

class ModelSetupBarTest : public ::testing::Test {
protected:
    // Works on a copy of the backend's info: it adds or removes the compile capability and leaves
    // the backend itself unchanged.
    EngineInfo entry(bool needsPreparation) const
    {
        auto row = backend->info();
        if (needsPreparation) {
            row.capabilities.insert(EngineCapabilities::needsCompile);
        } else {
            row.capabilities.remove(EngineCapabilities::needsCompile);
        }
        return row;
    }
    double now() const { return ui.clock().uptime(); }

    ManualScheduler ui;
    ManualWork work;
    std::shared_ptr<test::StubBackend> backend = std::make_shared<test::StubBackend>(EngineID::whisperSmall);
    ModelManager models{{backend}, ui, work};
};

TEST_F(ModelSetupBarTest, ADownloadFillsHalfTheBarWhenAPreparationFollows)
{
    backend->reports = {{0.4, std::nullopt}};
    models.download(backend->info().id, AppSettings{});
    {
        test::WorkRunner runner(work, *backend);
        ASSERT_TRUE(backend->waitUntilReported());
        ui.runPending();

        ModelSetupBarModel twoSteps(models, entry(true), false, [this] { return now(); });
        ModelSetupBarModel oneStep(models, entry(false), false, [this] { return now(); });
        ModelSetupBarModel compact(models, entry(true), true, [this] { return now(); });
        // When a preparation follows, the 0.4 download fills only the first half: 0.4 × 0.5 = 0.2.
        // Without one, the bar shows the raw 0.4.
        EXPECT_DOUBLE_EQ(twoSteps.value(), 0.2);
        EXPECT_EQ(twoSteps.text(), "Шаг 1 из 2 · Скачивание");
        EXPECT_DOUBLE_EQ(oneStep.value(), 0.4);
        EXPECT_EQ(oneStep.text(), "Скачивание");
        EXPECT_EQ(compact.text(), "") << "no note, no compact text";
        backend->release();
    }
    ui.runPending();
}

TEST_F(ModelSetupBarTest, ADownloadNoteIsShownInBothForms)
{
    backend->reports = {{0.5, "316 из 632 МБ"}};
    models.download(backend->info().id, AppSettings{});
    test::WorkRunner runner(work, *backend);
    ASSERT_TRUE(backend->waitUntilReported());
    ui.runPending();
    ModelSetupBarModel full(models, entry(true), false, [this] { return now(); });
    ModelSetupBarModel compact(models, entry(true), true, [this] { return now(); });
    EXPECT_EQ(full.text(), "Шаг 1 из 2 · 316 из 632 МБ");
    EXPECT_EQ(compact.text(), "316 из 632 МБ");
    backend->release();
}

TEST_F(ModelSetupBarTest, PreparationRisesFromHalfTowardsTheCapWithTheInjectedClock)
{
    // The engine must already be ready and report the compile capability for prewarm to leave it
    // preparing.
    backend->availability_ = EngineAvailability::ready();
    auto row = entry(true);
    backend->info_ = row;
    models.prewarm(row.id, AppSettings{});
    ASSERT_EQ(models.status(row.id), ModelManager::Status::preparing());

    ModelSetupBarModel full(models, row, false, [this] { return now(); });
    ModelSetupBarModel compact(models, row, true, [this] { return now(); });
    int changes = 0;
    QObject::connect(&compact, &ModelSetupBarModel::changed, [&] { ++changes; });
    // Preparation starts at the halfway mark.
    EXPECT_DOUBLE_EQ(full.value(), 0.5);
    EXPECT_EQ(compact.text(), "Подготовка");
    EXPECT_TRUE(full.text().startsWith("Шаг 2 из 2 · Подготовка под этот компьютер — идёт меньше минуты. "));

    ui.manualClock().advance(300);
    // After 300 s the bar covers 1 − e⁻¹ of the remaining half: 0.5 + 0.5 × 0.632 ≈ 0.816.
    EXPECT_NEAR(full.value(), 0.5 + 0.5 * (1 - std::exp(-1.0)), 1e-9);
    EXPECT_NEAR(full.value(), 0.816, 1e-3);
    EXPECT_EQ(compact.text(), "Подготовка · 5 мин");
    EXPECT_TRUE(full.text().contains("идёт 5 мин."));

    ui.manualClock().advance(100000);
    // After a very long wait the value stops at 0.98 instead of reaching 1.
    EXPECT_DOUBLE_EQ(full.value(), 0.98);

    work.runAll();
    ui.runPending();
    EXPECT_GT(changes, 0) << "the end of the preparation is heard";
}

TEST_F(ModelSetupBarTest, WithoutARecordedStartThePreparationHasJustBegun)
{
    // An engine with no recorded preparation start gets zero elapsed time, whatever the current
    // time is.
    EXPECT_EQ(ModelSetupBar::phase(models, "no.such.engine", 5000), Phase::preparing(0));
}

} // namespace
} // namespace orvane::settings
