// The engines as the application composes them, on the real runtimes with
// tiny models the tests write, served by a hub on the loopback: a model is
// downloaded through the model manager, turns ready, an instance transcribes
// a spoken phrase, is unloaded when idle, and the model is deleted.

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/engine/EngineID.h"
#include "core/tests/support/TempFolder.h"
#include "engines/registry/EngineEnvironment.h"
#include "engines/tests/common/SpokenClip.h"
#include "engines/tests/models/ModelTestHub.h"
#include "engines/tests/sherpa/TinyParakeetModel.h"
#include "engines/tests/whisper/TinyWhisperModel.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class RealEnginesTest : public ::testing::Test {
protected:
    RealEnginesTest()
    {
        clip = test::spokenClip(temp.path(), "hello world");
        clip.insert(clip.begin(), 8000, 0.0f);
        clip.insert(clip.end(), 8000, 0.0f);
    }

    EngineEnvironment environment(const test::ModelTestHub& hub) const
    {
        EngineEnvironment e;
        e.supportFolder = temp.path() / "support";
        e.hubEndpoint = hub.endpoint();
        return e;
    }

    // Downloads a model through the manager and lets everything that follows
    // run: the download, the revision, the preparation it starts.
    void download(ModelManager& manager, const std::string& id)
    {
        manager.download(id, settings);
        EXPECT_EQ(manager.status(id).kind(), ModelManager::Status::Case::downloading);
        while (work.runAll() > 0 || ui.runPending() > 0) { }
    }

    // Holds an instance only while it transcribes, then lets ten idle minutes
    // pass: the manager unloads and frees it.
    void unloadAfterIdle(ModelManager& manager, const std::string& id, std::weak_ptr<TranscriptionEngine> used)
    {
        ui.manualClock().advance(601);
        manager.unloadIdle(10, {});
        work.runAll();
        EXPECT_TRUE(manager.cachedEngineIDs().empty());
        EXPECT_TRUE(used.expired()) << id << " is freed once unloaded";
    }

    test::TempFolder temp;
    std::vector<float> clip;
    AppSettings settings;
    ManualScheduler ui{std::make_shared<ManualClock>()};
    ManualWork work;
};

TEST_F(RealEnginesTest, WhisperOnATinyScriptedModelFromTheHub)
{
    ASSERT_GT(clip.size(), 16000u) << "espeak-ng or sox failed";
    test::writeScriptedTinyWhisperModel(temp.path() / "tiny.bin");
    test::ModelTestHub hub("ggerganov/whisper.cpp");
    hub.add("ggml-small-q8_0.bin", contentsOf(temp.path() / "tiny.bin"));
    // The engine's own runtime loader and decode settings.
    const auto manager = EngineRegistry::makeModelManager(environment(hub), ui, work);
    const std::string id(EngineID::whisperSmall);
    EXPECT_EQ(manager->status(id), ModelManager::Status::notDownloaded());

    download(*manager, id);
    EXPECT_EQ(manager->status(id), ModelManager::Status::ready());
    EXPECT_EQ(manager->lastError(), std::nullopt);
    EXPECT_EQ(manager->revision(), 1);
    const fs::path model
        = temp.path() / "support/Models/whisper/models/ggerganov/whisper.cpp/openai_whisper-small/ggml-small-q8_0.bin";
    EXPECT_EQ(contentsOf(model), contentsOf(temp.path() / "tiny.bin"));

    std::weak_ptr<TranscriptionEngine> used;
    {
        const auto engine = manager->engine(id, settings);
        ASSERT_TRUE(engine);
        used = engine;
        TranscriptionOptions options;
        options.language = LanguageSet::english();
        options.useVAD = true;
        // The voice gate finds the phrase and the scripted model answers its
        // word, one of the phrase's, however the text is cased and ended.
        const auto transcript = engine->transcribe(AudioClip{clip, 16000}, options, {});
        EXPECT_EQ(transcript.engineID, id);
        EXPECT_TRUE(test::holdsTinyWhisperText(transcript.text)) << transcript.text;
    }
    unloadAfterIdle(*manager, id, used);

    manager->deleteModel(id);
    work.runAll();
    EXPECT_EQ(manager->status(id), ModelManager::Status::notDownloaded());
    EXPECT_FALSE(fs::exists(model.parent_path()));
}

TEST_F(RealEnginesTest, ParakeetOnATinyScriptedModelFromTheHub)
{
    ASSERT_GT(clip.size(), 16000u) << "espeak-ng or sox failed";
    ASSERT_TRUE(test::writeTinyParakeetModel(temp.path() / "tiny")) << "python3 with onnx and numpy";
    test::ModelTestHub hub("csukuangfj/sherpa-onnx-nemo-parakeet-tdt-0.6b-v3-int8");
    for (const auto* file : {"encoder.int8.onnx", "decoder.int8.onnx", "joiner.int8.onnx", "tokens.txt"})
        hub.add(file, contentsOf(temp.path() / "tiny" / file));
    const auto manager = EngineRegistry::makeModelManager(environment(hub), ui, work);
    const std::string id(EngineID::parakeetV3);

    download(*manager, id);
    EXPECT_EQ(manager->status(id), ModelManager::Status::ready());
    EXPECT_EQ(manager->lastError(), std::nullopt);

    std::weak_ptr<TranscriptionEngine> used;
    {
        const auto engine = manager->engine(id, settings);
        ASSERT_TRUE(engine);
        used = engine;
        const auto transcript = engine->transcribe(AudioClip{clip, 16000}, {}, {});
        EXPECT_EQ(transcript.text, test::tinyParakeetText);
        EXPECT_EQ(transcript.engineID, id);
    }
    unloadAfterIdle(*manager, id, used);

    manager->deleteModel(id);
    work.runAll();
    EXPECT_EQ(manager->status(id), ModelManager::Status::notDownloaded());
}

} // namespace
} // namespace orvane
