/*
 * Drives ModelsPageModel, the view-model behind the models page, through its pickers, tabs, rows
 * and key fields. It checks what reaches the settings store, the defaults file and the model-list
 * cache. The fixture adds to the in-memory ModelsFixture a SettingsStore, a manual scheduler and
 * work queue, and a ModelManager with two stub backends: a not-downloaded whisper engine and a
 * ready system engine. Each settings write is recorded as an old and new pair, so tests can count
 * writes and inspect what each one carried.
 */
#include "app/settings/models/ModelsPageModel.h"

#include <gtest/gtest.h>

#include "core/queries/CoreTexts.h"

#include "app/tests/settings/models/ModelsFixture.h"
#include "app/tests/settings/models/StubBackend.h"
#include "core/common/Scheduler.h"

namespace orvane::settings {
namespace {

class ModelsPageModelTest : public ::testing::Test, protected test::ModelsFixture {
protected:
    ModelsPageModelTest()
    {
        // Records every write as its old and new settings.
        settings.setOnChange([this](const AppSettings& old, const AppSettings& now) { writes.push_back({old, now}); });
    }

    std::unique_ptr<ModelsPageModel> makePage()
    {
        // The page gets its own held validator, which no test answers, and reads time from the
        // manual scheduler.
        return std::make_unique<ModelsPageModel>(ModelsPageModel::Services{settings, models, *lists, keys, ui,
            std::make_unique<test::HeldValidator>(), [this] { return scheduler.clock().uptime(); }});
    }
    template <typename Row>
    Row* rowOf(const QList<QObject*>& rows, const QString& rowID)
    {
        for (QObject* row : rows) {
            if (static_cast<Row*>(row)->rowID() == rowID) {
                return static_cast<Row*>(row);
            }
        }
        ADD_FAILURE() << "no row " << rowID.toStdString();
        return nullptr;
    }

    ManualScheduler scheduler;
    ManualWork work;
    SettingsStore settings{defaults, scheduler};
    std::shared_ptr<test::StubBackend> small = std::make_shared<test::StubBackend>(EngineID::whisperSmall);
    std::shared_ptr<test::StubBackend> system
        = std::make_shared<test::StubBackend>(EngineID::appleSpeech, EngineAvailability::ready());
    ModelManager models{{small, system}, scheduler, work};
    std::vector<std::pair<AppSettings, AppSettings>> writes;
};

// A handler that reacts to the provider must never see it with the model of
// the provider chosen before.
TEST_F(ModelsPageModelTest, ChoosingADefaultModelWritesProviderAndModelAtOnce)
{
    auto page = makePage();
    auto* menu = static_cast<AIModelMenuModel*>(page->aiMenu());
    menu->pick("groq", "openai/gpt-oss-120b");
    // Provider and model arrive together in a single write.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].second.ai.providerID, "groq");
    EXPECT_EQ(writes[0].second.ai.model, "openai/gpt-oss-120b");
    EXPECT_EQ(menu->title(), "openai/gpt-oss-120b");
    // After the scheduler advances one second, a second store reading the same file must already
    // see the new provider.
    scheduler.advance(1);
    DefaultsStore reread(folder / "defaults.json");
    EXPECT_EQ(SettingsStore(reread, scheduler).settings().ai.providerID, "groq") << "saved";
}

TEST_F(ModelsPageModelTest, PickersShowAndWriteTheirSettings)
{
    auto page = makePage();
    // There is one default-engine option per catalog engine, unlike the fallback list, which is
    // filtered.
    EXPECT_EQ(page->defaultEngineOptions().size(), static_cast<qsizetype>(EngineCatalog::all().size()));
    EXPECT_EQ(page->fallbackOptions().first().toMap()["title"], "Нет");
    // The engines that can run or be made ready; the fixture has no backend
    // for the others, so they cannot.
    QStringList fallbackIDs;
    for (const QVariant& option : page->fallbackOptions())
        fallbackIDs << option.toMap()["value"].toString();
    EXPECT_EQ(fallbackIDs, (QStringList{"", "apple.speech", "local.whisper.small"}));

    page->chooseFallback("");
    EXPECT_EQ(settings.settings().recognition.fallbackEngine, "");
    EXPECT_EQ(page->fallbackTitle(), "Нет");
    page->chooseDefaultEngine(QString::fromUtf8(EngineID::whisperSmall.data()));
    // The small engine is not downloaded, so its title carries the not-ready suffix.
    EXPECT_EQ(page->defaultEngineTitle(), QString::fromStdString(small->info().name + " — не готова"));

    QStringList unload;
    for (const auto& option : page->unloadOptions()) {
        unload << option.toMap()["title"].toString();
    }
    EXPECT_EQ(unload, (QStringList{"Через 10 минут", "Через 30 минут", "Через 2 часа", "Никогда"}));
    // 120 minutes is shown as two hours.
    page->chooseUnload(120);
    EXPECT_EQ(page->unloadTitle(), "Через 2 часа");

    auto stored = settings.settings();
    stored.recognition.cloudTimeoutSeconds = 60;
    // Written straight to the store, not through the page's picker.
    settings.set(stored);
    EXPECT_EQ(page->cloudWaitTitle(), "60 с") << "a value outside the list keeps its title";
    page->chooseAIWait(15);
    EXPECT_EQ(settings.settings().ai.timeoutSeconds, 15);
    EXPECT_EQ(page->aiWaitTitle(), "15 с");

    const bool before = settings.settings().recognition.decodeWhileRecordingInCloud;
    page->setDecodeWhileRecording(false);
    EXPECT_FALSE(page->decodeWhileRecording());
    EXPECT_EQ(page->decodeInCloud(), before) << "hiding the cloud switch keeps its value";
}

TEST_F(ModelsPageModelTest, TheTabIsKeptInTheDefaultsAndTheAdvancedSectionFlips)
{
    auto page = makePage();
    EXPECT_EQ(page->tab(), "speech");
    // The tab is written to the defaults store at once. An unknown tab name is ignored and the
    // previous tab is kept.
    page->setTab("text");
    EXPECT_EQ(defaults.string(ui::SettingsUIState::modelsTabKey), "text");
    page->setTab("nonsense");
    EXPECT_EQ(page->tab(), "text");
    EXPECT_FALSE(page->advancedOpen());
    page->toggleAdvanced();
    EXPECT_TRUE(page->advancedOpen());
}

TEST_F(ModelsPageModelTest, ACloudRowOpensOntoItsKeyAndFollowsTheStoredKey)
{
    auto page = makePage();
    // Row IDs join a tab prefix to the engine or provider ID.
    auto* groq = rowOf<SpeechEngineRowModel>(page->cloudEngines(), "speech-cloud.groq");
    auto* local = rowOf<SpeechEngineRowModel>(page->localEngines(), "speech-local.whisper.small");
    ASSERT_TRUE(groq && local);
    EXPECT_EQ(groq->statusText(), "Нет ключа");
    EXPECT_EQ(groq->action(), "addKey");
    // Opening a row is idempotent, unlike toggle.
    groq->open();
    EXPECT_TRUE(groq->isOpen());
    groq->open();
    EXPECT_TRUE(groq->isOpen()) << "the button never closes";

    // The local whisper row has no details, so toggling it leaves the open groq row as it is.
    local->toggle();
    EXPECT_TRUE(groq->isOpen()) << "a row without details changes nothing";
    EXPECT_FALSE(local->isOpen());

    auto* field = static_cast<APIKeyFieldModel*>(groq->keyField());
    // Saving a key through the row's field updates this row and also the text provider that uses
    // the same service.
    field->setDraft("gsk-1");
    field->save();
    EXPECT_EQ(groq->statusText(), "Ключ есть");
    EXPECT_EQ(groq->statusTone(), "ok");
    EXPECT_EQ(groq->action(), "");

    auto* provider = rowOf<ProviderRowModel>(page->cloudProviders(), "text-groq");
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->statusText(), "Ключ есть") << "the speech key serves the language model too";
    EXPECT_FALSE(provider->showsAddKey());
    EXPECT_TRUE(groq->sharesKeyWithText());
    EXPECT_FALSE(rowOf<SpeechEngineRowModel>(page->cloudEngines(), "speech-cloud.deepgram")->sharesKeyWithText());

    // The open row is one piece of state for the whole page, not one per tab.
    provider->toggle();
    EXPECT_TRUE(provider->isOpen());
    EXPECT_FALSE(groq->isOpen()) << "one open row for both tabs";
}

TEST_F(ModelsPageModelTest, TheCloudPickerWritesTheEngineModel)
{
    auto page = makePage();
    auto* openAI = rowOf<SpeechEngineRowModel>(page->cloudEngines(), "speech-cloud.openai");
    auto* picker = static_cast<ModelPickerModel*>(openAI->picker());
    // The chosen model is stored in engineModels under the engine ID without the row prefix, in
    // one write.
    picker->choose("gpt-x-transcribe");
    EXPECT_EQ(settings.settings().recognition.engineModels.at("cloud.openai"), "gpt-x-transcribe");
    EXPECT_EQ(writes.size(), 1u);
    EXPECT_EQ(picker->current(), "gpt-x-transcribe");
}

TEST_F(ModelsPageModelTest, LocalRowsFollowTheirDownload)
{
    auto page = makePage();
    auto* row = rowOf<SpeechEngineRowModel>(page->localEngines(), "speech-local.whisper.small");
    auto* systemRow = rowOf<SpeechEngineRowModel>(page->localEngines(), "speech-apple.speech");
    // The system engine is ready and has no trash action. The small engine is not downloaded, has
    // no details and offers the prominent download.
    EXPECT_EQ(systemRow->action(), "") << "the system engine is never deleted";
    EXPECT_EQ(systemRow->statusText(), "Готова");
    EXPECT_FALSE(row->hasDetails());
    EXPECT_EQ(row->action(), "downloadProminent");
    // The download runs on the work queue. The status moves from downloading to the one-time
    // preparation and then to ready, and each step shows only after the scheduler delivers it.
    row->download();
    EXPECT_EQ(row->action(), "setupBar");
    EXPECT_EQ(row->statusText(), "Скачивается");
    {
        test::WorkRunner runner(work, *small);
        ASSERT_TRUE(small->waitUntilReported());
        small->release();
    }
    scheduler.runPending();
    EXPECT_EQ(row->statusText(), "Подготовка — один раз, до 15 минут");
    work.runAll();
    scheduler.runPending();
    EXPECT_EQ(row->statusText(), "Готова");
    EXPECT_EQ(row->action(), "trash");
    // Removal goes through the same two queues before the stub counts the delete.
    row->remove();
    work.runAll();
    scheduler.runPending();
    EXPECT_EQ(small->deletes, 1);
}

TEST_F(ModelsPageModelTest, TheTextTabProbesOnlyKeylessLocalServersWithAList)
{
    auto page = makePage();
    // Showing the text tab starts list fetches only for lmstudio and ollama. Showing it again
    // while they load starts nothing new.
    page->textTabShown();
    EXPECT_EQ(lists->loading(), (std::set<std::string>{"lmstudio", "ollama"}));
    page->textTabShown();
    // No fetch answer is set, so both fetches fail as offline, and ollama then shows that error
    // and the not-running status.
    settleFetches();
    EXPECT_EQ(fetches, 2) << "a provider still loading is not fetched again";
    auto* ollama = rowOf<ProviderRowModel>(page->localProviders(), "text-ollama");
    EXPECT_EQ(ollama->statusText(), "Не запущен");
    EXPECT_EQ(ollama->error(), QString::fromStdString(CoreTexts::errorDescription(OrvaneError::network("offline"))));
    EXPECT_EQ(ollama->modelsLine(), "Модели: qwen3:8b, gemma3:12b, llama3.2:3b");
    auto* system = rowOf<ProviderRowModel>(page->localProviders(), "text-apple.foundation");
    EXPECT_TRUE(system->hasDetails()) << "every provider row opens, even with nothing inside";
    EXPECT_FALSE(system->hasModelList());
    EXPECT_EQ(system->keyField(), nullptr);
}

} // namespace
} // namespace orvane::settings
