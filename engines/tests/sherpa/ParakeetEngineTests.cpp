/*
 * Tests ParakeetEngine, a speech-to-text engine that checks model files against a manifest of
 * names, sizes and sha256 digests, loads a recognizer and turns its text into transcripts. The
 * fixture writes four 32-byte files into a temporary model folder and builds engines whose load
 * service is a scripted function: it counts loads, can block on the hold flag or throw, and
 * advances a ManualClock by 5 to show that loading time is left out of processingTime. CoreLog
 * lines are captured for counting. The ParakeetRuntime tests drive the real sherpa-onnx
 * recognizer, in forked children wherever it could end the process.
 */
#include <condition_variable>
#include <fstream>
#include <functional>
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
#include "engines/sherpa/SherpaParakeetRecognizer.h"
#include "engines/tests/sherpa/TinyParakeetModel.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

class FakeRecognizer final : public ParakeetRecognizer {
public:
    // Records each language it is asked with into the fixture's vector and always answers the same
    // text, whatever the audio.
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
    // A reference to the fixture's vector, which must outlive the recognizer.
    std::vector<std::optional<std::string>>& languages_;
};

class ParakeetEngineTest : public ::testing::Test {
protected:
    ParakeetEngineTest()
    {
        // Each file holds 32 copies of the first letter of its name, the same contents location()
        // pins.
        for (auto file :
            {ParakeetModels::encoder, ParakeetModels::decoder, ParakeetModels::joiner, ParakeetModels::tokens})
            write(std::string(file), std::string(32, file.front()));
        // The sink can be called from prepare threads, so lines are appended under logMutex; the
        // destructor clears the sink before the members it writes to are destroyed.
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
        // The manifest is built from the expected contents, not from the folder, so damaging a
        // folder file makes it disagree with the manifest.
        ModelManifest manifest{"owner/parakeet", "main", "", {}};
        for (auto file :
            {ParakeetModels::encoder, ParakeetModels::decoder, ParakeetModels::joiner, ParakeetModels::tokens}) {
            const std::string contents(32, file.front());
            const auto pinned = temp / "pinned";
            // The expected contents are written to a scratch file only to take their sha256.
            std::ofstream(pinned, std::ios::binary) << contents;
            manifest.files.push_back({std::string(file), 32, ModelFolder::sha256(pinned)});
        }
        return ModelLocation{temp / "owner", "parakeet", manifest};
    }

    std::unique_ptr<ParakeetEngine> engine()
    {
        ParakeetEngine::Services services;
        services.location = [this] { return location(); };
        // Runs on whichever thread calls prepare or transcribe; it notifies after counting, so a
        // test can wait for a load to begin, and then blocks while hold is set.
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
    // hold keeps the first load blocked inside load, so the second prepare and the unload below
    // both happen during it.
    std::thread first([&] { e->prepare({}); });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return loads == 1; });
    }
    std::thread second([&] { e->prepare({}); });
    // Unload during a load does not cancel it: the second prepare does not load again, so loads
    // stays 1 and the engine ends loaded.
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
    // The log is read after both joins, so no sink call can still be running.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Parakeet загружен"), 1);
    EXPECT_EQ(loadedFolder, temp / "owner/parakeet");
    e->unload();
    // A transcribe after unload loads the model again by itself.
    e->transcribe(AudioClip{std::vector<float>(1600, 0.1f), 16000}, {}, {}); // loads again
    EXPECT_EQ(loads, 2);
}

TEST_F(ParakeetEngineTest, AFailedLoadIsRetriedByTheNextPrepare)
{
    auto e = engine();
    failLoad = true;
    // A failed load is not remembered: the next prepare calls load again.
    EXPECT_THROW(e->prepare({}), OrvaneError);
    EXPECT_FALSE(e->isLoaded());
    failLoad = false;
    e->prepare({});
    EXPECT_EQ(loads, 2);
}

TEST_F(ParakeetEngineTest, MissingOrDamagedFilesAreNotInstalledWhateverTheName)
{
    for (const char* damage : {"missing", "truncated", "corrupt"}) {
        // Each round first restores a good joiner and then damages it one way; the other three
        // files stay as the constructor wrote them.
        ParakeetEngineTest::write(std::string(ParakeetModels::joiner), std::string(32, 'j'));
        if (std::string(damage) == "missing")
            fs::remove(temp / "owner/parakeet" / std::string(ParakeetModels::joiner));
        else if (std::string(damage) == "truncated")
            write(std::string(ParakeetModels::joiner), "j");
        else
            write(std::string(ParakeetModels::joiner), std::string(32, 'x'));
        // A fresh engine for each round, so no loaded state carries over.
        auto e = engine();
        try {
            e->prepare({});
            ADD_FAILURE() << damage;
        } catch (const OrvaneError& error) {
            // A missing, short or wrong-content file gives the same modelNotInstalled error, and
            // load is never reached.
            EXPECT_EQ(error, OrvaneError::modelNotInstalled("Parakeet v3")) << damage;
        }
    }
    EXPECT_EQ(loads, 0);
}

TEST_F(ParakeetEngineTest, TextIsReturnedUnchangedAndLoadingIsNotCounted)
{
    auto e = engine();
    const auto transcript = e->transcribe(AudioClip{std::vector<float>(1600, 0.1f), 16000}, {}, {});
    // The spacing is kept, so the engine passes the recognizer's text on as it is.
    EXPECT_EQ(transcript.text, "  привет мир ");
    EXPECT_EQ(transcript.engineID, "local.parakeet.v3");
    EXPECT_EQ(transcript.detectedLanguage, std::nullopt);
    EXPECT_EQ(transcript.note, std::nullopt);
    // Zero even though load advanced the clock by 5, because the load happens inside this
    // transcribe.
    EXPECT_DOUBLE_EQ(transcript.processingTime, 0.0);

    answer = "   ";
    auto blank = engine();
    try {
        // A whitespace-only answer makes transcribe throw emptyTranscript.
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
    // Only the single code ru is passed on; ja, two codes or no code at all leave the recognizer
    // without a language.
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
    // The token is stopped before the call, so decodeChunk throws cancelled without loading the
    // model.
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
    // fork isolates the real runtime: if it ended the process, only the child would die, and the
    // parent would see that through waitpid.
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
        // A folder under nowhere that does not exist, paired with the real manifest.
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
    // Zero means both engines refused with modelNotInstalled.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The files of a model folder as they are now, pinned by size and sha256.
ModelLocation pinnedLocation(const fs::path& repoFolder, const std::string& variant)
{
    // Sizes and hashes are read from disk, so the manifest describes whatever the folder holds at
    // this moment.
    ModelManifest manifest{"owner/parakeet", "main", "", {}};
    for (auto file :
        {ParakeetModels::encoder, ParakeetModels::decoder, ParakeetModels::joiner, ParakeetModels::tokens}) {
        const fs::path path = repoFolder / variant / std::string(file);
        manifest.files.push_back(
            {std::string(file), static_cast<std::int64_t>(fs::file_size(path)), ModelFolder::sha256(path)});
    }
    return ModelLocation{repoFolder, variant, manifest};
}

// The real runtime on a tiny scripted transducer: sherpa-onnx loads the four
// files, extracts features from the audio, runs the encoder and the TDT
// greedy search and spells the tokens; the engine checks the files first.
TEST(ParakeetRuntime, ATinyScriptedModelIsHeardThroughTheRealRuntime)
{
    test::TempFolder temp;
    const fs::path folder = temp / "owner/parakeet";
    ASSERT_TRUE(test::writeTinyParakeetModel(folder)) << "python3 with onnx and numpy";
    {
        SherpaParakeetRecognizer recognizer(folder);
        // One second of silence, then half a second of 0.1 with a language hint, both at 16000
        // samples per second; both give the same text.
        EXPECT_EQ(recognizer.recognize(std::vector<float>(16000, 0.0f), std::nullopt), test::tinyParakeetText);
        EXPECT_EQ(recognizer.recognize(std::vector<float>(8000, 0.1f), "en"), test::tinyParakeetText)
            << "every call starts from a fresh decoder state";
    }

    ParakeetEngine::Services services;
    const ModelLocation location = pinnedLocation(temp / "owner", "parakeet");
    services.location = [&] { return location; };
    ParakeetEngine engine(services);
    TranscriptionOptions english;
    english.language = LanguageSet::english();
    // 44100 samples at 44100 Hz is one second at a rate other than 16000, and the engine still
    // yields the model's text.
    const auto transcript = engine.transcribe(AudioClip{std::vector<float>(44100, 0.0f), 44100}, english, {});
    EXPECT_EQ(transcript.text, test::tinyParakeetText);
    EXPECT_EQ(transcript.engineID, "local.parakeet.v3");
    EXPECT_TRUE(engine.isLoaded());
    engine.unload();
    EXPECT_FALSE(engine.isLoaded());
}

// sherpa-onnx ends the process on a sound ONNX model it does not accept (here
// tokens.txt without the blank token). Handed to the runtime directly, such a
// model ends a child process; through the engine, whose manifest names the
// sound files, it is refused as not installed and the child lives on.
TEST(ParakeetRuntime, AModelThatWouldEndTheProcessNeverReachesTheRuntime)
{
    test::TempFolder temp;
    const fs::path folder = temp / "owner/parakeet";
    ASSERT_TRUE(test::writeTinyParakeetModel(folder));
    const ModelLocation sound = pinnedLocation(temp / "owner", "parakeet");
    // Rewriting tokens after pinning leaves the ONNX files sound but makes tokens differ from the
    // pinned manifest.
    std::ofstream(folder / std::string(ParakeetModels::tokens), std::ios::trunc) << "\u2581hello 0\n\u2581tiny 1\n";

    auto runInChild = [](const std::function<int()>& body) {
        const pid_t child = ::fork();
        // The child leaves through _exit with the body's result, so exit statuses 0 and 1 can only
        // come from the body.
        if (child == 0)
            ::_exit(body());
        int status = 0;
        ::waitpid(child, &status, 0);
        return status;
    };

    const int direct = runInChild([&] {
        try {
            SherpaParakeetRecognizer recognizer(folder);
            return 0;
        } catch (...) {
            return 1;
        }
    });
    // Exit 0 or 1 would mean the constructor returned or threw; any other exit code came from the
    // runtime ending the child.
    EXPECT_TRUE(WIFEXITED(direct) && WEXITSTATUS(direct) != 0 && WEXITSTATUS(direct) != 1)
        << "sherpa-onnx itself ends the process on this model (status " << direct << ")";

    const int checked = runInChild([&] {
        ParakeetEngine::Services services;
        services.location = [&] { return sound; };
        ParakeetEngine engine(services);
        try {
            engine.prepare({});
            return 2;
        } catch (const OrvaneError& error) {
            // Each wrong outcome has its own status: 2 for a prepare that succeeded and 3 for a
            // different error.
            return error == OrvaneError::modelNotInstalled("Parakeet v3") ? 0 : 3;
        }
    });
    ASSERT_TRUE(WIFEXITED(checked)) << "the child was killed";
    EXPECT_EQ(WEXITSTATUS(checked), 0);
}

} // namespace
} // namespace orvane
