#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/common/Clock.h"
#include "core/common/CoreLog.h"
#include "core/common/OrvaneError.h"
#include "core/tests/support/TempFolder.h"
#include "engines/models/ModelFolder.h"
#include "engines/models/ParakeetModels.h"
#include "engines/sherpa/ParakeetEngine.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

class FakeRecognizer final : public ParakeetRecognizer {
public:
    FakeRecognizer(std::string answer, std::vector<std::optional<std::string>>& languages)
        : answer_(std::move(answer))
        , languages_(languages)
    {
    }
    std::string recognize(std::span<const float>, const std::optional<std::string>& language) override
    {
        languages_.push_back(language);
        return answer_;
    }

private:
    std::string answer_;
    std::vector<std::optional<std::string>>& languages_;
};

class ParakeetEngineTest : public ::testing::Test {
protected:
    ParakeetEngineTest()
    {
        for (auto file :
            {ParakeetModels::encoder, ParakeetModels::decoder, ParakeetModels::joiner, ParakeetModels::tokens})
            write(std::string(file), std::string(32, file.front()));
        CoreLog::setSink([this](CoreLog::Level, std::string_view line) {
            std::lock_guard lock(logMutex);
            log.emplace_back(line);
        });
    }
    ~ParakeetEngineTest() override { CoreLog::setSink({}); }

    void write(const std::string& name, const std::string& contents)
    {
        fs::create_directories(temp / "owner/parakeet");
        std::ofstream(temp / "owner/parakeet" / name, std::ios::binary) << contents;
    }

    ModelLocation location()
    {
        ModelManifest manifest{"owner/parakeet", "main", "", {}};
        for (auto file :
            {ParakeetModels::encoder, ParakeetModels::decoder, ParakeetModels::joiner, ParakeetModels::tokens}) {
            const std::string contents(32, file.front());
            const auto pinned = temp / "pinned";
            std::ofstream(pinned, std::ios::binary) << contents;
            manifest.files.push_back({std::string(file), 32, ModelFolder::sha256(pinned)});
        }
        return ModelLocation{temp / "owner", "parakeet", manifest};
    }

    std::unique_ptr<ParakeetEngine> engine()
    {
        ParakeetEngine::Services services;
        services.location = [this] { return location(); };
        services.load = [this](const fs::path& folder) -> std::unique_ptr<ParakeetRecognizer> {
            std::unique_lock lock(mutex);
            ++loads;
            loadedFolder = folder;
            changed.notify_all();
            changed.wait(lock, [&] { return !hold; });
            clock.advance(5); // loading takes time that recognition must not count
            if (failLoad)
                throw OrvaneError::engineUnavailable("load failed");
            return std::make_unique<FakeRecognizer>(answer, languages);
        };
        services.clock = &clock;
        return std::make_unique<ParakeetEngine>(services);
    }

    test::TempFolder temp;
    ManualClock clock;
    std::mutex mutex;
    std::condition_variable changed;
    int loads = 0;
    bool hold = false;
    bool failLoad = false;
    fs::path loadedFolder;
    std::string answer = "  привет мир ";
    std::vector<std::optional<std::string>> languages;
    std::mutex logMutex;
    std::vector<std::string> log;
};

TEST_F(ParakeetEngineTest, ConcurrentPreparesLoadOnceAndUnloadDuringALoadDoesNotStopIt)
{
    auto e = engine();
    EXPECT_EQ(e->id(), "local.parakeet.v3");
    EXPECT_EQ(e->displayName(), "Parakeet v3");
    hold = true;
    std::thread first([&] { e->prepare({}); });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return loads == 1; });
    }
    std::thread second([&] { e->prepare({}); });
    e->unload();
    {
        std::lock_guard lock(mutex);
        hold = false;
    }
    changed.notify_all();
    first.join();
    second.join();
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(e->isLoaded());
    EXPECT_EQ(std::count(log.begin(), log.end(), "Parakeet загружен"), 1);
    EXPECT_EQ(loadedFolder, temp / "owner/parakeet");
    e->unload();
    e->transcribe(AudioClip{std::vector<float>(1600, 0.1f), 16000}, {}, {}); // loads again
    EXPECT_EQ(loads, 2);
}

TEST_F(ParakeetEngineTest, AFailedLoadIsRetriedByTheNextPrepare)
{
    auto e = engine();
    failLoad = true;
    EXPECT_THROW(e->prepare({}), OrvaneError);
    EXPECT_FALSE(e->isLoaded());
    failLoad = false;
    e->prepare({});
    EXPECT_EQ(loads, 2);
}

TEST_F(ParakeetEngineTest, MissingOrDamagedFilesAreNotInstalledWhateverTheName)
{
    for (const char* damage : {"missing", "truncated", "corrupt"}) {
        ParakeetEngineTest::write(std::string(ParakeetModels::joiner), std::string(32, 'j'));
        if (std::string(damage) == "missing")
            fs::remove(temp / "owner/parakeet" / std::string(ParakeetModels::joiner));
        else if (std::string(damage) == "truncated")
            write(std::string(ParakeetModels::joiner), "j");
        else
            write(std::string(ParakeetModels::joiner), std::string(32, 'x'));
        auto e = engine();
        try {
            e->prepare({});
            ADD_FAILURE() << damage;
        } catch (const OrvaneError& error) {
            EXPECT_EQ(error, OrvaneError::modelNotInstalled("Parakeet v3")) << damage;
        }
    }
    EXPECT_EQ(loads, 0);
}

TEST_F(ParakeetEngineTest, TextIsReturnedUnchangedAndLoadingIsNotCounted)
{
    auto e = engine();
    const auto transcript = e->transcribe(AudioClip{std::vector<float>(1600, 0.1f), 16000}, {}, {});
    EXPECT_EQ(transcript.text, "  привет мир ");
    EXPECT_EQ(transcript.engineID, "local.parakeet.v3");
    EXPECT_EQ(transcript.detectedLanguage, std::nullopt);
    EXPECT_EQ(transcript.note, std::nullopt);
    EXPECT_DOUBLE_EQ(transcript.processingTime, 0.0);

    answer = "   ";
    auto blank = engine();
    try {
        blank->transcribe(AudioClip{std::vector<float>(1600, 0.1f), 16000}, {}, {});
        ADD_FAILURE();
    } catch (const OrvaneError& error) {
        EXPECT_EQ(error.kind(), OrvaneError::Case::emptyTranscript);
    }
    // A chunk without words is an empty chunk.
    EXPECT_EQ(blank->decodeChunk(std::vector<float>(1600, 0.1f), 0.1, std::nullopt, {}, "1", {}).text, "");
}

TEST_F(ParakeetEngineTest, ALanguageOnlyForExactlyOneKnownCode)
{
    struct Case {
        std::vector<std::string> codes;
        std::optional<std::string> language;
    };
    const Case cases[] = {{{"ru"}, "ru"}, {{"ja"}, std::nullopt}, {{"ru", "en"}, std::nullopt}, {{}, std::nullopt}};
    auto e = engine();
    for (const auto& c : cases) {
        TranscriptionOptions options;
        options.language = LanguageSet(c.codes);
        e->transcribe(AudioClip{std::vector<float>(1600, 0.1f), 16000}, options, {});
        EXPECT_EQ(languages.back(), c.language);
    }
}

TEST_F(ParakeetEngineTest, ACancelledChunkRecognisesNothing)
{
    auto e = engine();
    std::stop_source stop;
    stop.request_stop();
    try {
        e->decodeChunk(std::vector<float>(1600, 0.1f), 0.1, std::nullopt, {}, "1", stop.get_token());
        ADD_FAILURE();
    } catch (const OrvaneError& error) {
        EXPECT_EQ(error.kind(), OrvaneError::Case::cancelled);
    }
    EXPECT_EQ(loads, 0);
}

// The real runtime, in a child process: files that are not a Parakeet model
// never reach sherpa-onnx (which would end the process), and a missing model
// is refused. The child exits 0 only when every case ended in modelNotInstalled.
TEST(ParakeetRuntime, BadModelFilesAreRefusedWithoutEndingTheProcess)
{
    test::TempFolder temp;
    const auto folder = temp / "owner/parakeet";
    fs::create_directories(folder);
    for (auto file : {ParakeetModels::encoder, ParakeetModels::decoder, ParakeetModels::joiner, ParakeetModels::tokens})
        std::ofstream(folder / std::string(file)) << "not an onnx model";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failures = 0;
        ParakeetEngine::Services checked;
        checked.location = [&] {
            // The manifest expects other contents: the check refuses the files.
            ModelManifest manifest{"owner/parakeet", "main", "", {}};
            for (auto file :
                {ParakeetModels::encoder, ParakeetModels::decoder, ParakeetModels::joiner, ParakeetModels::tokens})
                manifest.files.push_back({std::string(file), 17, std::string(64, 'a')});
            return ModelLocation{temp / "owner", "parakeet", manifest};
        };
        ParakeetEngine engine(checked);
        try {
            engine.prepare({});
            ++failures;
        } catch (const OrvaneError& error) {
            failures += error.kind() == OrvaneError::Case::modelNotInstalled ? 0 : 1;
        }
        ParakeetEngine::Services missing;
        missing.location = [&] { return ModelLocation{temp / "nowhere", "parakeet", ParakeetModels::manifest()}; };
        ParakeetEngine absent(missing);
        try {
            absent.prepare({});
            ++failures;
        } catch (const OrvaneError& error) {
            failures += error.kind() == OrvaneError::Case::modelNotInstalled ? 0 : 1;
        }
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child was killed";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
} // namespace orvane
