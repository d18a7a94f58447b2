#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/tests/tools/ToolHarness.h"
#include "app/tools/EngineTools.h"
#include "app/tools/ToolRun.h"
#include "core/diagnostics/ErrorReporter.h"
#include "core/engine/EngineID.h"

using namespace orvane;
using namespace orvane::CLITools;
using orvane::test::ScriptedBackend;
using orvane::test::ScriptedEngine;
using orvane::test::ToolHarness;
using Status = ModelManager::Status;
using testing::ElementsAre;

TEST(EngineTools, StatusWords)
{
    const std::vector<std::pair<Status, std::string>> cases{
        {Status::ready(), "ready"},
        {Status::readyWithNote("ключ из настроек"), "ready (ключ из настроек)"},
        {Status::downloading(0), "downloading 0%"},
        {Status::downloading(0.999), "downloading 99%"},
        {Status::downloading(0.5), "downloading 50%"},
        {Status::downloading(1), "downloading 100%"},
        {Status::unavailable("Неизвестный движок"), "unavailable: Неизвестный движок"},
        {Status::notDownloaded(), "not downloaded"},
        {Status::preparing(), "preparing (first-time compile)"},
        {Status::needsKey(), "needs API key"},
    };
    for (const auto& [status, word] : cases)
        EXPECT_EQ(describe(status), word);
}

TEST(EngineTools, TheListHasOneLinePerEngineAfterTheRefreshHadItsTime)
{
    auto parakeet = std::make_shared<ScriptedBackend>(EngineID::parakeetV3, EngineAvailability::ready());
    auto openAI = std::make_shared<ScriptedBackend>(EngineID::openAI, EngineAvailability::needsKey());
    auto apple
        = std::make_shared<ScriptedBackend>(EngineID::appleSpeech, EngineAvailability::readyWithNote("модель en-us"));
    ToolHarness h({parakeet, openAI, apple});
    auto context = h.context();
    ManualMainThreadDispatcher main;
    Reporter reporter([] { return nullptr; }, main);
    ReportAccess reports{reporter, false, "", {}};

    runTool(choose({"orvane", "--list-engines"}), {"orvane", "--list-engines"}, context, reports);

    EXPECT_EQ(parakeet->refreshes.load(), 1);
    EXPECT_THAT(h.waited, ElementsAre(1.5));
    std::vector<std::string> expected;
    for (const auto& rows : {EngineCatalog::local(), EngineCatalog::cloud()}) {
        for (const auto& row : rows) {
            std::string status = "unavailable: Неизвестный движок";
            if (row.id == EngineID::parakeetV3)
                status = "ready";
            else if (row.id == EngineID::openAI)
                status = "needs API key";
            else if (row.id == EngineID::appleSpeech)
                status = "ready (модель en-us)";
            expected.push_back(row.id + "\t" + row.name + "\t" + status);
        }
    }
    EXPECT_EQ(expected.size(), EngineCatalog::all().size());
    EXPECT_EQ(h.lines(), expected);
    EXPECT_EQ(h.logFlushes, 0);
}

TEST(EngineTools, ADownloadIsRefusedUnlessTheModelIsMissing)
{
    auto parakeet = std::make_shared<ScriptedBackend>(EngineID::parakeetV3, EngineAvailability::ready());
    auto openAI = std::make_shared<ScriptedBackend>(EngineID::openAI, EngineAvailability::needsKey());
    auto small = std::make_shared<ScriptedBackend>(
        EngineID::whisperSmall, EngineAvailability::unavailable("нужен процессор с AVX"));
    const std::vector<std::pair<std::string, std::string>> cases{
        {std::string(EngineID::parakeetV3), "❌ local.parakeet.v3: ready"},
        {std::string(EngineID::openAI), "❌ cloud.openai: needs API key"},
        {std::string(EngineID::whisperSmall), "❌ local.whisper.small: unavailable: нужен процессор с AVX"},
        {"no.such.engine", "❌ no.such.engine: unavailable: Неизвестный движок"},
    };
    for (const auto& [id, line] : cases) {
        ToolHarness h({parakeet, openAI, small});
        auto context = h.context();
        downloadModel(context, id);
        EXPECT_THAT(h.lines(), ElementsAre(line));
        EXPECT_TRUE(h.models->downloads().empty());
        EXPECT_EQ(h.logFlushes, 1);
    }
}

TEST(EngineTools, ADownloadWithPreparationIsWatchedEveryHalfSecondWithALineEveryTenSeconds)
{
    auto parakeet = std::make_shared<ScriptedBackend>(EngineID::parakeetV3, EngineAvailability::notDownloaded());
    parakeet->steps = {{3, 0.25, "1 из 4 МБ"}, {12, 0.999, std::nullopt}};
    parakeet->endsAt = 21.2;
    auto engine = std::make_shared<ScriptedEngine>(std::string(EngineID::parakeetV3));
    parakeet->engine = engine;
    ToolHarness h({parakeet});
    engine->beforeReady = [&h] { h.work.waitUntil(h.ui.clock().uptime() + 30); };
    auto context = h.context();

    downloadModel(context, std::string(EngineID::parakeetV3));

    EXPECT_THAT(h.lines(),
        ElementsAre("0 s: downloading 0%", "10 s: downloading 25% 1 из 4 МБ", "20 s: downloading 99%",
            "downloaded in 21 s", "30 s: preparing (first-time compile)", "40 s: preparing (first-time compile)",
            "50 s: preparing (first-time compile)", "ready — preparation 30 s, total 51 s"));
    for (double waited : h.waited)
        EXPECT_EQ(waited, 0.5);
    EXPECT_EQ(h.logFlushes, 1);
}

TEST(EngineTools, TheDownloadLineComesBeforeTheProgressLineOfTheSamePoll)
{
    auto apple = std::make_shared<ScriptedBackend>(EngineID::appleSpeech, EngineAvailability::notDownloaded());
    apple->endsAt = 10.2;
    ToolHarness h({apple});
    auto context = h.context();

    downloadModel(context, std::string(EngineID::appleSpeech));

    // No preparation: the download ends at the poll that leaves the loop.
    EXPECT_THAT(h.lines(),
        ElementsAre("0 s: downloading 0%", "downloaded in 10 s", "10 s: ready", "ready — preparation 0 s, total 10 s"));
}

TEST(EngineTools, AFailedDownloadSaysItFailedAndNeverThatItDownloaded)
{
    auto small = std::make_shared<ScriptedBackend>(EngineID::whisperSmall, EngineAvailability::notDownloaded());
    small->steps = {{1, 0.1, "1 из 10 МБ"}};
    small->endsAt = 1.7;
    small->failure = OrvaneError::network("соединение разорвано");
    ToolHarness h({small});
    auto context = h.context();

    downloadModel(context, std::string(EngineID::whisperSmall));

    const auto lines = h.lines();
    ASSERT_EQ(lines.size(), 3u) << h.output;
    EXPECT_EQ(lines[0], "0 s: downloading 0%");
    EXPECT_EQ(lines[1], "not downloaded — download failed after 2 s");
    EXPECT_EQ(lines[2], "❌ " + *h.models->lastError());
    EXPECT_EQ(lines[2].rfind("❌ Не удалось скачать: ", 0), 0u);
    for (const auto& line : lines)
        EXPECT_NE(line.back(), ' ') << line;
    EXPECT_EQ(h.output.find("downloaded in"), std::string::npos);
}
