/*
 * Exercises EngineRegistry as it is built from an EngineEnvironment: the fixture fills the
 * environment with a temporary support folder, an in-memory key store, a scripted speech gate, a
 * fake spell checker and loaders that record each model path and return scripted Whisper or
 * Parakeet models. Tests either call makeBackends on the registry's dependencies and drive one
 * backend found by backendOf, or build a model manager over ManualScheduler and ManualWork and
 * drain both queues. Together they check availability states, downloads from a local ModelTestHub
 * into the support folder, deletion, the system recognizer's language rules, live cloud decoding
 * and how chunk texts are joined.
 */
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/common/OrvaneError.h"
#include "core/engine/EngineID.h"
#include "core/tests/support/TempFolder.h"
#include "engines/models/ParakeetModels.h"
#include "engines/models/WhisperModels.h"
#include "engines/registry/EngineEnvironment.h"
#include "engines/system/SystemSpeechModels.h"
#include "engines/tests/models/ModelTestHub.h"
#include "platform/fake/FakeSpellChecker.h"
#include "platform/fake/MemorySecretStore.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Linear search by catalog ID; returns nullptr when no backend in the list carries that ID, for
// example when the registry dropped the engine.
std::shared_ptr<EngineBackend> backendOf(const std::vector<std::shared_ptr<EngineBackend>>& all, std::string_view id)
{
    for (const auto& backend : all)
        if (backend->info().id == id)
            return backend;
    return nullptr;
}

// Speech where the test says it is.
class ScriptedDetector final : public SpeechDetector {
public:
    explicit ScriptedDetector(std::vector<Segment> segments)
        : segments_(std::move(segments))
    {
    }
    // Ignores the samples and returns the same segments on every call, so the gate finds speech
    // exactly where the fixture's speech vector puts it.
    std::vector<Segment> segment(std::span<const float>) override { return segments_; }

private:
    std::vector<Segment> segments_;
};

// A Whisper model whose decodes answer one text per chunk, in order.
class ScriptedPipeline final : public WhisperPipeline {
public:
    explicit ScriptedPipeline(std::vector<std::string> texts)
        : texts_(std::move(texts))
    {
    }
    std::optional<std::vector<int>> tokenize(const std::string& text) override
    {
        // Each byte of the text becomes one token, so tokenizing never fails.
        return std::vector<int>(text.begin(), text.end());
    }
    // A fixed boundary above every byte value tokenize can return.
    int firstSpecialToken() const override { return 1000; }
    std::vector<WhisperSegment> transcribe(
        std::span<const float>, const WhisperDecodeOptions&, std::stop_token) override
    {
        // The lock keeps next_ consistent if chunks are decoded on more than one thread; each call
        // takes the next scripted text, and an empty text once the list runs out.
        std::lock_guard lock(mutex_);
        const std::string text = next_ < texts_.size() ? texts_[next_++] : "";
        // Every answer is one segment tagged with the language code "ru", whatever options were
        // passed.
        return {{text, "ru"}};
    }

private:
    std::mutex mutex_;
    std::vector<std::string> texts_;
    std::size_t next_ = 0;
};

// Answers the given texts in turn, then always the same one.
class ScriptedRecognizer final : public ParakeetRecognizer {
public:
    explicit ScriptedRecognizer(std::vector<std::string> texts)
        : texts_(std::move(texts))
    {
    }
    std::string recognize(std::span<const float>, const std::optional<std::string>&) override
    {
        // Guarded like ScriptedPipeline; once the list is used up every call returns the fixed
        // phrase that ParakeetLoadsTheCheckedFolderOfTheSupportFolder expects.
        std::lock_guard lock(mutex_);
        return next_ < texts_.size() ? texts_[next_++] : "привет из модели";
    }

private:
    std::mutex mutex_;
    std::vector<std::string> texts_;
    std::size_t next_ = 0;
};

class EngineEnvironmentTest : public ::testing::Test {
protected:
    // Builds a fresh environment for the given hub endpoint; keys, gate, spelling and clock are
    // stored as pointers to fixture members, so an environment must not outlive the fixture. Each
    // loader appends the path it was given to loaded and copies the fixture's texts at load time,
    // so a test has to set whisperTexts or parakeetTexts before the engine loads its model.
    EngineEnvironment environment(const std::string& hub)
    {
        EngineEnvironment e;
        e.supportFolder = temp.path() / "support";
        e.hubEndpoint = hub;
        e.keys = &keys;
        e.gate = &gate;
        e.spelling = &spelling;
        e.clock = &clock;
        e.whisperLoader = [this](const fs::path& file) -> std::unique_ptr<WhisperPipeline> {
            loaded.push_back(file);
            return std::make_unique<ScriptedPipeline>(whisperTexts);
        };
        e.parakeetLoader = [this](const fs::path& folder) -> std::unique_ptr<ParakeetRecognizer> {
            loaded.push_back(folder);
            return std::make_unique<ScriptedRecognizer>(parakeetTexts);
        };
        return e;
    }

    test::TempFolder temp;
    MemorySecretStore keyring;
    // keys wraps keyring, so it must stay declared after it: members are constructed in
    // declaration order.
    KeychainStore keys{keyring};
    ManualClock clock;
    // Two stretches of 9 s, from 0 to 9 s and from 9.5 to 18.5 s, both inside a 19 s clip;
    // together more than one chunk can hold.
    std::vector<SpeechDetector::Segment> speech{{0.0, 9.0}, {9.5, 18.5}};
    // The factory copies speech each time it makes a detector, so a test that changes speech
    // before transcribing is heard; clock is declared above gate because gate is built with it.
    SpeechGate gate{[this] { return std::make_unique<ScriptedDetector>(speech); }, clock};
    FakeSpellChecker spelling;
    std::vector<std::string> whisperTexts;
    std::vector<std::string> parakeetTexts;
    std::vector<fs::path> loaded;
};

TEST_F(EngineEnvironmentTest, EveryEngineOfTheCatalogGetsItsBackEnd)
{
    const auto backends = EngineRegistry::makeBackends(EngineRegistry::dependencies(environment("http://127.0.0.1:9")));
    // Nine backends, one per catalog row, since the default environment supplies model operations
    // for every local engine.
    ASSERT_EQ(backends.size(), 9u);
    for (const auto& backend : backends) {
        const std::string& id = backend->info().id;
        // Cloud engines start needing a key because the key store is empty; local models start not
        // downloaded because the support folder is new; the system recognizer is skipped because
        // its state depends on the models installed on the host.
        if (backend->info().isCloud()) {
            EXPECT_EQ(backend->availability(), EngineAvailability::needsKey()) << id;
        } else if (id != EngineID::appleSpeech) {
            EXPECT_EQ(backend->availability(), EngineAvailability::notDownloaded()) << id;
        }
    }
}

// Each on-device model is fetched from the hub into its place in the support
// folder, counts as there once it is, and is gone after deletion.
TEST_F(EngineEnvironmentTest, ModelsComeFromTheHubIntoTheSupportFolder)
{
    struct Case {
        std::string_view id;
        std::string repository;
        std::vector<std::string> files;
        fs::path folder; // inside the support folder
    };
    // The three Whisper variants share one repository and differ only in folder and file; Parakeet
    // needs four files in one folder.
    const std::vector<Case> cases{
        {EngineID::whisperSmall, "ggerganov/whisper.cpp", {"ggml-small-q8_0.bin"},
            "Models/whisper/models/ggerganov/whisper.cpp/openai_whisper-small"},
        {EngineID::whisperTurbo, "ggerganov/whisper.cpp", {"ggml-large-v3-turbo.bin"},
            "Models/whisper/models/ggerganov/whisper.cpp/openai_whisper-large-v3-v20240930_turbo"},
        {EngineID::whisperTurboCompact, "ggerganov/whisper.cpp", {"ggml-large-v3-turbo-q5_0.bin"},
            "Models/whisper/models/ggerganov/whisper.cpp/openai_whisper-large-v3-v20240930_turbo_632MB"},
        {EngineID::parakeetV3, "csukuangfj/sherpa-onnx-nemo-parakeet-tdt-0.6b-v3-int8",
            {"decoder.int8.onnx", "encoder.int8.onnx", "joiner.int8.onnx", "tokens.txt"},
            "Models/parakeet/models/csukuangfj/sherpa-onnx-nemo-parakeet-tdt-0.6b-v3-int8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id));
        test::ModelTestHub hub(c.repository);
        for (const auto& file : c.files)
            hub.add(file, "bytes of " + file);
        // A new registry is built for each case so it points at that case's hub.
        const auto backends = EngineRegistry::makeBackends(EngineRegistry::dependencies(environment(hub.endpoint())));
        const auto backend = backendOf(backends, c.id);
        ASSERT_TRUE(backend);
        EXPECT_EQ(backend->availability(), EngineAvailability::notDownloaded());

        // The handler locks before pushing so it stays correct if progress is reported from a
        // worker thread.
        std::vector<double> fractions;
        std::mutex mutex;
        backend->download(AppSettings{},
            [&](const DownloadProgress& p) {
                std::lock_guard lock(mutex);
                fractions.push_back(p.fraction);
            },
            {});
        EXPECT_EQ(backend->availability(), EngineAvailability::ready());
        const fs::path folder = temp.path() / "support" / c.folder;
        for (const auto& file : c.files) {
            std::ifstream in(folder / file);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "bytes of " + file);
        }
        for (double f : fractions)
            EXPECT_LE(f, 0.99);

        // Deletion removes the variant folder but keeps the repository folder above it, which the
        // other variants share.
        backend->deleteModel();
        EXPECT_EQ(backend->availability(), EngineAvailability::notDownloaded());
        EXPECT_FALSE(fs::exists(folder));
        EXPECT_TRUE(fs::exists(folder.parent_path())) << "only the variant folder goes";
    }
}

TEST_F(EngineEnvironmentTest, AFailedDownloadLeavesNoModelThatReadsAsPresent)
{
    test::ModelTestHub hub("ggerganov/whisper.cpp");
    hub.add("ggml-small-q8_0.bin", std::string(4096, 'w'));
    // The file is added with 4096 bytes, then the hub is told to truncate it at 100, so the
    // checked download must throw and leave no file that counts as present.
    hub.truncate("ggml-small-q8_0.bin", 100);
    const auto backends = EngineRegistry::makeBackends(EngineRegistry::dependencies(environment(hub.endpoint())));
    const auto backend = backendOf(backends, EngineID::whisperSmall);
    EXPECT_THROW(backend->download(AppSettings{}, {}, {}), OrvaneError);
    EXPECT_EQ(backend->availability(), EngineAvailability::notDownloaded());
}

TEST_F(EngineEnvironmentTest, TheSystemRecognizerUsesInstalledModelsAndLeadsElsewhereWithout)
{
    const auto backends = EngineRegistry::makeBackends(EngineRegistry::dependencies(environment("http://127.0.0.1:9")));
    const auto backend = backendOf(backends, EngineID::appleSpeech);
    ASSERT_TRUE(backend);
    AppSettings settings;
    settings.recognition.activeEngineID = std::string(EngineID::appleSpeech);

    settings.recognition.language = LanguageSet::english();
    // refresh recomputes availability for the settings' languages; English can only be ready when
    // an en_US model is installed on the host.
    backend->refresh(settings, {});
    // When the host lacks the English model this assertion fails first, with a message naming what
    // is missing, before the ready check below.
    ASSERT_TRUE(SystemSpeechModels::find("en_US", {"/usr/share/pocketsphinx/model"})) << "pocketsphinx-en-us";
    EXPECT_EQ(backend->availability(), EngineAvailability::ready());

    // No Japanese model: nothing can hear Japanese, so the engine is not ready
    // at all; the reason leads to the engines that can.
    settings.recognition.language = LanguageSet({"ja"});
    backend->refresh(settings, {});
    const auto availability = backend->availability();
    EXPECT_EQ(availability.kind(), EngineAvailability::Case::unavailable);
    EXPECT_EQ(availability.text(), SystemSpeechModels::installHint("ja_JP"));

    // makeEngine still returns an engine while unavailable; the failure moves to transcribe, which
    // throws modelNotInstalled naming the platform and locale.
    const auto engine = backend->makeEngine(settings);
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->id(), EngineID::appleSpeech);
    TranscriptionOptions japanese;
    japanese.language = LanguageSet({"ja"});
    try {
        // 1600 samples at 16000 Hz, a tenth of a second of silence.
        engine->transcribe(AudioClip{std::vector<float>(1600, 0.0f), 16000}, japanese, {});
        ADD_FAILURE() << "no Japanese model is installed";
    } catch (const OrvaneError& error) {
        EXPECT_EQ(error, OrvaneError::modelNotInstalled("Linux — ja_JP"));
    }
}

TEST_F(EngineEnvironmentTest, TheSystemRecognizerStandsInOnlyForALanguageItHasAModelFor)
{
    ManualScheduler ui{std::make_shared<ManualClock>()};
    ManualWork work;
    // The manager posts its work to ManualWork and its results to the ManualScheduler; nothing
    // runs until a test drains them.
    const auto manager = EngineRegistry::makeModelManager(environment("http://127.0.0.1:9"), ui, work);
    const std::string whisper(EngineID::whisperSmall);
    const std::string system(EngineID::appleSpeech);
    struct Case {
        const char* language;
        bool usable;
    };
    for (const Case c : {Case{"en", true}, Case{"ja", false}}) {
        SCOPED_TRACE(c.language);
        AppSettings settings;
        settings.recognition.language = LanguageSet({c.language});
        manager->refreshStatuses(settings);
        // Running one queue can post to the other, so both run again until a pass finds nothing on
        // either.
        while (work.runAll() > 0 || ui.runPending() > 0) { }
        EXPECT_EQ(manager->status(system).isUsable(), c.usable) << manager->status(system).text();
        // English must make the system recognizer usable and offered in place of Whisper; Japanese
        // must make it unusable and offer nothing.
        EXPECT_EQ(manager->readyAlternative(whisper, system), c.usable ? std::optional(system) : std::nullopt);
    }
}

// The Whisper engine the manager hands out cuts the clip where the gate found
// speech, loads the model checked in the support folder, and joins its chunks
// with the spell checker: an ordinary word at a seam inside a sentence loses
// its capital.
TEST_F(EngineEnvironmentTest, WhisperCutsWithTheGateAndJoinsWithTheSpellChecker)
{
    test::ModelTestHub hub("ggerganov/whisper.cpp");
    hub.add("ggml-small-q8_0.bin", "a model");
    // The checker's Russian list holds only the lowercase form; spelling.checked() below shows it
    // is the one word looked up.
    spelling.addLanguage("ru", {"собаку"});
    // Two stretches of 9 s of speech, more than one chunk can hold.
    whisperTexts
        = {"Вчера вечером я гулял в парке и вдруг увидел большую", "Собаку, которая бежала за мячом по зелёной траве."};
    ManualScheduler ui(std::make_shared<ManualClock>());
    ManualWork work;
    const auto manager = EngineRegistry::makeModelManager(environment(hub.endpoint()), ui, work);
    const std::string id(EngineID::whisperSmall);
    AppSettings settings;

    // The download runs on the work queue; the loop drains it and the UI callbacks before the
    // status is read.
    manager->download(id, settings);
    while (work.runAll() > 0 || ui.runPending() > 0) { }
    EXPECT_EQ(manager->status(id), ModelManager::Status::ready());
    EXPECT_EQ(manager->lastError(), std::nullopt);

    const auto engine = manager->engine(id, settings);
    ASSERT_TRUE(engine);
    TranscriptionOptions options;
    options.language = LanguageSet::russian();
    options.useVAD = true;
    // 19 s at 16 kHz, 304000 samples of a constant low level; the scripted gate, not the samples,
    // decides where the speech lies.
    const auto transcript = engine->transcribe(AudioClip{std::vector<float>(19 * 16000, 0.01f), 16000}, options, {});
    EXPECT_EQ(transcript.text,
        "Вчера вечером я гулял в парке и вдруг увидел большую собаку, которая бежала за мячом по зелёной траве.");
    EXPECT_EQ(transcript.engineID, id);
    // Only the word at the seam goes to the checker; words inside a chunk are never looked up.
    EXPECT_EQ(spelling.checked(), std::vector<std::string>{"собаку"});
    // The loader ran once, with the checked file inside the variant folder of the support folder,
    // so both chunks were decoded by the same loaded model.
    EXPECT_EQ(loaded,
        std::vector<fs::path>{temp.path()
            / "support/Models/whisper/models/ggerganov/whisper.cpp/openai_whisper-small/ggml-small-q8_0.bin"});
}

// OpenAI, Groq and ElevenLabs upload chunks while the user speaks when both
// switches are on; Deepgram never does; with the cloud switch off every cloud
// engine waits for the whole recording.
TEST_F(EngineEnvironmentTest, CloudEnginesDecodeWhileRecordingOnlyWithTheCloudSwitch)
{
    ManualScheduler ui(std::make_shared<ManualClock>());
    ManualWork work;
    const auto manager = EngineRegistry::makeModelManager(environment("http://127.0.0.1:9"), ui, work);
    struct Case {
        std::string_view id;
        bool inCloud;
        bool live;
    };
    // Each row gives the engine, the cloud switch, and whether a live transcription is expected;
    // openAI and elevenLabs appear with the switch both on and off.
    const std::vector<Case> cases{
        {EngineID::openAI, true, true},
        {EngineID::groq, true, true},
        {EngineID::elevenLabs, true, true},
        {EngineID::deepgram, true, false},
        {EngineID::openAI, false, false},
        {EngineID::elevenLabs, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + (c.inCloud ? " on" : " off"));
        const EngineInfo* row = manager->info(std::string(c.id));
        ASSERT_TRUE(row && row->access);
        // A key is stored under each engine's own account so its status can turn ready; the store
        // keeps keys from earlier rows.
        ASSERT_TRUE(keys.set("key-of-" + std::string(c.id), row->access->keyAccount));
        AppSettings settings;
        settings.recognition.activeEngineID = std::string(c.id);
        // The general live switch is on in every row; only the cloud switch varies.
        settings.recognition.decodeWhileRecording = true;
        settings.recognition.decodeWhileRecordingInCloud = c.inCloud;
        settings.recognition.useVAD = true;
        manager->refreshStatuses(settings);
        while (work.runAll() > 0 || ui.runPending() > 0) { }
        ASSERT_EQ(manager->status(std::string(c.id)), ModelManager::Status::ready());
        // liveTranscription returns nullptr when the active engine will not decode while
        // recording.
        const auto live = manager->liveTranscription(settings);
        EXPECT_EQ(live != nullptr, c.live);
        if (live) {
            EXPECT_EQ(live->engineID(), c.id);
        }
        // The engine itself is the same client for a whole recording either way.
        const auto engine = manager->engine(std::string(c.id), settings);
        ASSERT_TRUE(engine);
        EXPECT_EQ(engine->id(), c.id);
        // Being a LiveChunkedEngine does not depend on the switches: all of the table's engines
        // are one except the row that stays off even with the cloud switch on.
        EXPECT_EQ(dynamic_cast<LiveChunkedEngine*>(engine.get()) != nullptr, c.id != EngineID::deepgram);
    }
}

TEST_F(EngineEnvironmentTest, ParakeetLoadsTheCheckedFolderOfTheSupportFolder)
{
    test::ModelTestHub hub("csukuangfj/sherpa-onnx-nemo-parakeet-tdt-0.6b-v3-int8");
    for (const auto* file : {"encoder.int8.onnx", "decoder.int8.onnx", "joiner.int8.onnx", "tokens.txt"})
        hub.add(file, std::string("bytes of ") + file);
    const auto backends = EngineRegistry::makeBackends(EngineRegistry::dependencies(environment(hub.endpoint())));
    const auto backend = backendOf(backends, EngineID::parakeetV3);
    const auto engine = backend->makeEngine(AppSettings{});
    ASSERT_TRUE(engine);
    // Before any download prepare throws OrvaneError, and the loader is never called.
    EXPECT_THROW(engine->prepare({}), OrvaneError) << "nothing downloaded yet";
    EXPECT_TRUE(loaded.empty());

    // The engine made before the download is used after it; transcribe loads the model from the
    // folder that now exists.
    backend->download(AppSettings{}, {}, {});
    const auto transcript = engine->transcribe(AudioClip{std::vector<float>(16000, 0.01f), 16000}, {}, {});
    // parakeetTexts is empty, so the recognizer answers its fixed phrase.
    EXPECT_EQ(transcript.text, "привет из модели");
    // Parakeet's loader gets the model folder, not a single file as Whisper's does.
    EXPECT_EQ(loaded,
        std::vector<fs::path>{
            temp.path() / "support/Models/parakeet/models/csukuangfj/sherpa-onnx-nemo-parakeet-tdt-0.6b-v3-int8"});
}

// Parakeet's decoding while recording joins its chunks with the spell
// checker too.
TEST_F(EngineEnvironmentTest, ParakeetJoinsTheChunksOfARecordingWithTheSpellChecker)
{
    test::ModelTestHub hub("csukuangfj/sherpa-onnx-nemo-parakeet-tdt-0.6b-v3-int8");
    for (const auto* file : {"encoder.int8.onnx", "decoder.int8.onnx", "joiner.int8.onnx", "tokens.txt"})
        hub.add(file, std::string("bytes of ") + file);
    spelling.addLanguage("ru", {"собаку"});
    // One answer per chunk; the second starts with the capitalised word that the join has to lower
    // at the seam.
    parakeetTexts = {"Вчера я увидел большую", "Собаку в парке"};
    const auto backends = EngineRegistry::makeBackends(EngineRegistry::dependencies(environment(hub.endpoint())));
    const auto backend = backendOf(backends, EngineID::parakeetV3);
    backend->download(AppSettings{}, {}, {});
    const auto engine = backend->makeEngine(AppSettings{});
    auto* live = dynamic_cast<LiveChunkedEngine*>(engine.get());
    ASSERT_TRUE(live);

    TranscriptionOptions options;
    options.useVAD = true;
    // No audio is fed between startLive and finish, so everything is decoded from the recording
    // handed to finish.
    auto session = live->startLive(options);
    // Two stretches of 9 s of speech: two chunks, decoded at the stop.
    const std::vector<float> recording(19 * 16000, 0.01f);
    const auto transcript = session->finish(std::span<const float>(recording), {});
    EXPECT_EQ(transcript.text, "Вчера я увидел большую собаку в парке");
    EXPECT_EQ(transcript.engineID, EngineID::parakeetV3);
    // As with Whisper, the seam word is the only one sent to the checker.
    EXPECT_EQ(spelling.checked(), std::vector<std::string>{"собаку"});
}

} // namespace
} // namespace orvane
