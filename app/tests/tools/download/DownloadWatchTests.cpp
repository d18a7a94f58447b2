// The download tool over the real model manager and the real engine
// back-ends, in virtual time: the model comes from a hub on the loopback that
// answers the file only when the virtual clock says so, and the first-time
// preparation loads it only some virtual seconds later. Every line the tool
// writes is known in advance.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "app/tests/tools/ToolHarness.h"
#include "app/tools/EngineTools.h"
#include "core/engine/EngineID.h"
#include "core/tests/support/TempFolder.h"
#include "engines/registry/EngineEnvironment.h"
#include "engines/tests/models/ModelTestHub.h"
#include "engines/tests/whisper/TinyWhisperModel.h"
#include "engines/whisper/WhisperCppPipeline.h"

using namespace orvane;
using namespace orvane::test;
using testing::ElementsAreArray;

namespace {

std::string contentsOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DownloadWatch, ARealDownloadFromASlowHubAndItsPreparationInVirtualTime)
{
    TempFolder temp;
    writeScriptedTinyWhisperModel(temp / "tiny.bin");
    const std::string model = contentsOf(temp / "tiny.bin");
    const std::string id(EngineID::whisperSmall);
    constexpr double hubAnswersAt = 25, preparationSeconds = 30;

    ModelTestHub hub("ggerganov/whisper.cpp");
    hub.add("ggml-small-q8_0.bin", model);
    ToolHarness h;
    // The hub's thread waits for the virtual clock in place of the download's
    // worker, which waits for the hub's answer.
    const double start = h.ui.clock().uptime();
    hub.beforeFile([&h, start] { h.work.waitUntil(start + hubAnswersAt); });

    EngineEnvironment environment;
    environment.supportFolder = temp / "support";
    environment.hubEndpoint = hub.endpoint();
    environment.clock = &h.ui.clock();
    environment.whisperLoader = [&h](const std::filesystem::path& file) {
        h.work.waitUntil(h.ui.clock().uptime() + preparationSeconds);
        return WhisperCppPipeline::load(file);
    };
    h.models = EngineRegistry::makeModelManager(environment, h.ui, h.work);
    auto context = h.context();
    // The measurer of the download reports from a thread of its own in real
    // time: its first report is let in before the first poll reads the note.
    context.wait = [&h, id](double seconds) {
        h.wait(seconds);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        auto noted = [&] {
            const auto running = h.models->downloads().find(id);
            return running == h.models->downloads().end() || running->second.note.has_value();
        };
        while (!noted() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            h.ui.runPending();
        }
    };

    CLITools::downloadModel(context, id);

    const std::string note
        = "0 из " + std::to_string(static_cast<long long>(std::round(static_cast<double>(model.size()) / 1e6))) + " МБ";
    EXPECT_THAT(h.lines(),
        ElementsAreArray({"0 s: downloading 0% " + note, "10 s: downloading 0% " + note, "20 s: downloading 0% " + note,
            std::string("downloaded in 25 s"), std::string("30 s: preparing (first-time compile)"),
            std::string("40 s: preparing (first-time compile)"), std::string("50 s: preparing (first-time compile)"),
            std::string("ready — preparation 30 s, total 55 s")}));
    EXPECT_EQ(h.models->status(id), ModelManager::Status::ready());
    EXPECT_EQ(h.models->lastError(), std::nullopt);
    EXPECT_EQ(h.logFlushes, 1);
    EXPECT_EQ(contentsOf(temp
                  / "support/Models/whisper/models/ggerganov/whisper.cpp/openai_whisper-small/ggml-small-q8_0.bin"),
        model);
}

} // namespace
