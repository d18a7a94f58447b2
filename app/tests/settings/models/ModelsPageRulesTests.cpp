/*
 * Checks the pure rules behind the models page. They decide how engine and provider states become
 * status lines with a tone, and how detail lines, model summaries and picker titles are built.
 * They also decide which engines are offered as default or fallback, how a model picker orders its
 * options and refreshes its list, and which row stays open after a tap. Most tests call static
 * ModelsPage functions directly. Tests that need a model-list cache use ModelsFixture, whose
 * fetcher fails as offline unless the test sets an answer.
 */
#include "app/settings/models/ModelsPageRules.h"

#include <gtest/gtest.h>

#include "app/settings/models/ModelPickerModel.h"
#include "app/settings/models/ServiceRowModel.h"
#include "app/tests/settings/models/ModelsFixture.h"
#include "app/tests/settings/models/StubBackend.h"
#include "core/common/Scheduler.h"

namespace orvane::settings {
namespace {

using Status = ModelManager::Status;

TEST(ModelsPageRules, SpeechStatusByEngineStatus)
{
    // In-progress, not-downloaded and needs-key statuses are neutral. A note or an unavailability
    // reason is shown as a warning with that same text.
    const std::vector<std::pair<Status, ServiceStatus>> cases{
        {Status::ready(), ServiceStatus::ok("Готова")},
        {Status::readyWithNote("Нужны языковые файлы"), ServiceStatus::warn("Нужны языковые файлы")},
        {Status::unavailable("Нет памяти"), ServiceStatus::warn("Нет памяти")},
        {Status::downloading(0.5), ServiceStatus::off("Скачивается")},
        {Status::preparing(), ServiceStatus::off("Подготовка — один раз, до 15 минут")},
        {Status::notDownloaded(), ServiceStatus::off("Не скачана")},
        {Status::needsKey(), ServiceStatus::off("Нет ключа")},
    };
    for (const auto& [status, shown] : cases) {
        EXPECT_EQ(ModelsPage::speechStatus(status), shown) << shown.text;
    }
    // Each tone has its own symbol, whatever the text.
    EXPECT_EQ(ServiceStatus::ok("x").symbol(), "checkmark.circle.fill");
    EXPECT_EQ(ServiceStatus::warn("x").symbol(), "exclamationmark.triangle");
    EXPECT_EQ(ServiceStatus::off("x").symbol(), "circle.dashed");
}

TEST(ModelsPageRules, RowTextsAndPickerTitles)
{
    EngineInfo cloud = *EngineCatalog::info(EngineID::openAI);
    cloud.bestFor = "Точно";
    cloud.pricePerMinute = 0.006;
    // The price is printed with four decimals, so 0.006 becomes $0.0060.
    EXPECT_EQ(ModelsPage::cloudDetail(cloud), "Точно · ≈ $0.0060/мин");

    EngineInfo local = *EngineCatalog::info(EngineID::whisperSmall);
    local.bestFor = "Быстро";
    local.sizeText = "190 МБ";
    EXPECT_EQ(ModelsPage::localDetail(local), "Быстро · 190 МБ");
    // With no best-for text, the size stands alone with no separator.
    local.bestFor.clear();
    EXPECT_EQ(ModelsPage::localDetail(local), "190 МБ");

    using Models = std::vector<std::string>;
    // Only the first four names are listed and the rest are counted, so six names show four plus a
    // count of 2. An empty list leaves just the prefix.
    EXPECT_EQ(ModelsPage::modelsSummary(Models{"a", "b", "c", "d", "e", "f"}), "Модели: a, b, c, d и ещё 2");
    EXPECT_EQ(ModelsPage::modelsSummary(Models{"a", "b", "c", "d"}), "Модели: a, b, c, d");
    EXPECT_EQ(ModelsPage::modelsSummary(Models{}), "Модели: ");

    // Whole hours are shown in hours and zero means never. Other values, such as 45, stay in
    // minutes.
    const std::vector<std::pair<std::int64_t, std::string>> unload{
        {10, "Через 10 минут"}, {30, "Через 30 минут"}, {120, "Через 2 часа"}, {0, "Никогда"}, {45, "Через 45 минут"}};
    for (const auto& [minutes, title] : unload) {
        EXPECT_EQ(ModelsPage::unloadTitle(minutes), title);
    }
    EXPECT_EQ(ModelsPage::secondsTitle(8), "8 с");
    EXPECT_EQ(ModelsPage::secondsTitle(60), "60 с");
    // Seconds are truncated, not rounded: 15.9 shows as 15.
    EXPECT_EQ(ModelsPage::secondsTitle(15.9), "15 с");
}

TEST(ModelsPageRules, DefaultEngineTitlesSayWhichAreNotReady)
{
    ManualScheduler ui;
    ManualWork work;
    auto ready = std::make_shared<test::StubBackend>(EngineID::whisperSmall, EngineAvailability::ready());
    auto missing = std::make_shared<test::StubBackend>(EngineID::parakeetV3);
    auto noted = std::make_shared<test::StubBackend>(
        EngineID::appleSpeech, EngineAvailability::readyWithNote("Без языковых файлов"));
    auto keyless = std::make_shared<test::StubBackend>(EngineID::groq, EngineAvailability::needsKey());
    // Four backends, one for each availability: ready, not downloaded, ready with a note, and
    // needing a key.
    ModelManager models({ready, missing, noted, keyless}, ui, work);
    const auto name = [](std::string_view id) { return EngineCatalog::info(id)->name; };
    EXPECT_EQ(ModelsPage::defaultEngineTitle(models, std::string(EngineID::whisperSmall)), name(EngineID::whisperSmall));
    EXPECT_EQ(ModelsPage::defaultEngineTitle(models, std::string(EngineID::appleSpeech)), name(EngineID::appleSpeech));
    // An engine that is not downloaded, needs a key or is unknown to the catalog gets the
    // not-ready suffix. An unknown ID is shown as the raw ID.
    EXPECT_EQ(ModelsPage::defaultEngineTitle(models, std::string(EngineID::parakeetV3)),
        name(EngineID::parakeetV3) + " — не готова");
    EXPECT_EQ(ModelsPage::defaultEngineTitle(models, std::string(EngineID::groq)), name(EngineID::groq) + " — не готова");
    EXPECT_EQ(ModelsPage::defaultEngineTitle(models, "gone.engine"), "gone.engine — не готова");
    // An empty ID reads as none. Unlike the default-engine title, the fallback title does not mark
    // an undownloaded engine.
    EXPECT_EQ(ModelsPage::fallbackTitle(models, ""), "Нет");
    EXPECT_EQ(ModelsPage::fallbackTitle(models, std::string(EngineID::parakeetV3)), name(EngineID::parakeetV3));
    EXPECT_EQ(ModelsPage::fallbackTitle(models, std::string(EngineID::appleSpeech)), name(EngineID::appleSpeech));

    // Adding the compile capability makes prewarm leave the ready engine preparing.
    ready->info_.capabilities.insert(EngineCapabilities::needsCompile);
    models.prewarm(std::string(EngineID::whisperSmall), AppSettings{});
    ASSERT_EQ(models.status(std::string(EngineID::whisperSmall)), Status::preparing());
    EXPECT_EQ(ModelsPage::defaultEngineTitle(models, std::string(EngineID::whisperSmall)), name(EngineID::whisperSmall))
        << "an engine that is only preparing has no suffix";
}

// The built-in engine without a model for the chosen language is not offered
// as the fallback; kept as the current choice, it says it does not fit.
TEST(ModelsPageRules, AFallbackThatCannotRunIsNotOffered)
{
    ManualScheduler ui;
    ManualWork work;
    auto system = std::make_shared<test::StubBackend>(EngineID::appleSpeech,
        EngineAvailability::unavailable("Встроенный движок Linux понимает только английский"));
    auto missing = std::make_shared<test::StubBackend>(EngineID::parakeetV3);
    ModelManager models({system, missing}, ui, work);
    const std::string apple(EngineID::appleSpeech), parakeet(EngineID::parakeetV3);
    const auto name = [](std::string_view id) { return EngineCatalog::info(id)->name; };
    // The unavailable system engine is hidden whether the current fallback is none or another
    // engine.
    EXPECT_FALSE(ModelsPage::offeredAsFallback(models, apple, ""));
    EXPECT_FALSE(ModelsPage::offeredAsFallback(models, apple, parakeet));
    EXPECT_TRUE(ModelsPage::offeredAsFallback(models, apple, apple)) << "the current choice stays in the picker";
    // An engine that is not downloaded is still offered.
    EXPECT_TRUE(ModelsPage::offeredAsFallback(models, parakeet, "")) << "a model to download can still be chosen";
    // Kept as the current choice, the unavailable engine's title gets the does-not-fit suffix. The
    // undownloaded one gets no suffix.
    EXPECT_EQ(ModelsPage::fallbackTitle(models, apple), name(EngineID::appleSpeech) + " — не подходит");
    EXPECT_EQ(ModelsPage::fallbackTitle(models, parakeet), name(EngineID::parakeetV3));
}

class ModelsPageRulesTest : public ::testing::Test, protected test::ModelsFixture {};

TEST_F(ModelsPageRulesTest, ProviderStatusFirstRuleThatApplies)
{
    const auto& anthropic = *LLMCatalog::info("anthropic");
    const auto& system = *LLMCatalog::info("apple.foundation");
    const auto& ollama = *LLMCatalog::info("ollama");
    // Rules apply in order. A provider with a key is ok and one without is off. The system
    // provider goes by its usable flag alone: a note is ignored when it is usable, and its reason
    // becomes a warning when it is not. A keyless local server is judged by its model list.
    EXPECT_EQ(ModelsPage::textStatus(anthropic, {true, "Ключ сохранён"}, *lists), ServiceStatus::ok("Ключ есть"));
    EXPECT_EQ(ModelsPage::textStatus(anthropic, {false, "Нужен API-ключ"}, *lists), ServiceStatus::off("Нет ключа"));
    EXPECT_EQ(ModelsPage::textStatus(system, {true, "Доступна, но русский не поддерживается"}, *lists),
        ServiceStatus::ok("Готова"));
    EXPECT_EQ(ModelsPage::textStatus(system, {false, "Недоступно в этой версии Linux"}, *lists),
        ServiceStatus::warn("Недоступно в этой версии Linux"));
    // Before any fetch, the local server is only described as running on this computer.
    EXPECT_EQ(ModelsPage::textStatus(ollama, {true, ""}, *lists), ServiceStatus::off("На этом компьютере"));

    // While this refresh runs the status reads as checking, after the offline failure as not
    // running, and after a successful fetch as working.
    lists->refresh("ollama", *ollama.modelList, std::nullopt);
    EXPECT_EQ(ModelsPage::textStatus(ollama, {true, ""}, *lists), ServiceStatus::off("Проверяю…"));
    settleFetches();
    EXPECT_EQ(ModelsPage::textStatus(ollama, {true, ""}, *lists), ServiceStatus::warn("Не запущен"));

    // From here on, every fetch answers these two models.
    fetchAnswer = std::vector<std::string>{"qwen3:8b", "mistral:7b"};
    lists->refresh("ollama", *ollama.modelList, std::nullopt);
    settleFetches();
    EXPECT_EQ(ModelsPage::textStatus(ollama, {true, ""}, *lists), ServiceStatus::ok("Работает"));
}

TEST_F(ModelsPageRulesTest, PickerOffersRecommendedThenListedThenCurrent)
{
    // The stored list repeats an entry and also contains a recommended model.
    storeLists(R"({"cloud.groq": ["whisper-large-v3", "distil", "distil"]})");
    const std::vector<std::string> recommended{"whisper-large-v3", "whisper-large-v3-turbo"};
    using ModelPicker::Option;
    // Recommended models come first, each with a star. Then come listed models not already shown,
    // each once, and last the current model if it is in neither.
    EXPECT_EQ(ModelPicker::options(*lists, "cloud.groq", recommended, "my-model"),
        (std::vector<Option>{{"whisper-large-v3", "whisper-large-v3 ★"},
            {"whisper-large-v3-turbo", "whisper-large-v3-turbo ★"}, {"distil", "distil"}, {"my-model", "my-model"}}));
    // An ID with no stored list and an empty current model gives only the two recommended models.
    EXPECT_EQ(ModelPicker::options(*lists, "cloud.other", recommended, "").size(), 2u) << "empty current not added";

    std::string chosen = "my-model";
    // The picker reads and writes the choice through the two callbacks. With no list spec and no
    // access, it has nothing to refresh.
    ModelPickerModel picker(*lists, {"cloud.groq", recommended, std::nullopt, std::nullopt}, [&] { return chosen; },
        [&](const std::string& m) { chosen = m; });
    EXPECT_EQ(picker.title(), "my-model");
    EXPECT_FALSE(picker.canRefresh()) << "no list to fetch, no refresh button";
    picker.choose("whisper-large-v3");
    // A recommended model's title carries its star.
    EXPECT_EQ(picker.title(), "whisper-large-v3 ★");
}

TEST_F(ModelsPageRulesTest, RefreshingWithoutAKeySaysSoAndAsksNobody)
{
    const auto& groq = *EngineCatalog::info(EngineID::groq);
    ASSERT_TRUE(groq.modelList && groq.access);
    std::string chosen;
    ModelPickerModel picker(*lists, {groq.id, groq.recommendedModels, groq.modelList, groq.access},
        [&] { return chosen; }, [&](const std::string& m) { chosen = m; });
    ASSERT_TRUE(picker.canRefresh());
    // Without a stored key, the refresh sets an error at once and makes no fetch.
    picker.refresh();
    EXPECT_EQ(picker.error(), "Сначала добавь ключ");
    EXPECT_FALSE(picker.loading());
    EXPECT_EQ(fetches, 0);

    // With the key stored, the refresh starts loading and clears the old error. The fetch then
    // fails as offline and leaves a new error.
    ASSERT_TRUE(keys.set("gsk", groq.access->keyAccount));
    picker.refresh();
    EXPECT_TRUE(picker.loading());
    EXPECT_EQ(picker.error(), "") << "cleared when the fetch starts";
    settleFetches();
    EXPECT_FALSE(picker.error().isEmpty());
}

TEST(ServiceRows, OneOpenRowAtATime)
{
    using Open = std::optional<std::string>;
    struct Case {
        Open open;
        std::string row;
        bool hasDetails;
        Open after;
    };
    // Tapping a row with details opens it, replacing any open row, or closes it if it was already
    // open. Tapping a row without details keeps whatever was open.
    const std::vector<Case> cases{
        {std::nullopt, "speech-cloud.groq", true, "speech-cloud.groq"},
        {"text-openai", "speech-cloud.groq", true, "speech-cloud.groq"},
        {"speech-cloud.groq", "speech-cloud.groq", true, std::nullopt},
        {"text-openai", "speech-local.whisper.small", false, "text-openai"},
        {std::nullopt, "speech-local.whisper.small", false, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ServiceRows::afterTap(c.open, c.row, c.hasDetails), c.after) << c.row;
    }
}

} // namespace
} // namespace orvane::settings
