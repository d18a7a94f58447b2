/*
 * Tests WhisperEngine through its Services: a load hook returning FakePipelines that record each
 * decode and answer from a shared queue, a location hook whose manifest pins the size and SHA-256
 * of a "pinned" file, and a speech-range gate driven by fixture fields. A log sink collects lines
 * so the tests can match exact messages. The tests cover load concurrency and failure, the
 * model-file check that runs before any load, language and prompt choice, re-decodes of empty or
 * sparse chunks, gate or quiet-point cutting, resampling, cancellation, and a final run on the
 * real runtime.
 */
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "core/common/CoreLog.h"
#include "core/common/OrvaneError.h"
#include "core/engine/EngineID.h"
#include "core/engine/RecognizerPrompts.h"
#include "core/services/ChunkContext.h"
#include "core/tests/support/TempFolder.h"
#include "engines/tests/common/SpokenClip.h"
#include "engines/models/ModelFolder.h"
#include "engines/tests/whisper/TinyWhisperModel.h"
#include "engines/whisper/WhisperCppPipeline.h"
#include "engines/whisper/WhisperEngine.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// A pipeline whose tokenizer maps every byte to its value and whose decodes
// answer from a script (the default answer is one word in Russian).
class FakePipeline final : public WhisperPipeline {
public:
    // State shared by the test and every pipeline the engine loads, guarded by mutex. calls and
    // sizes record each decode's options and sample count. answers is consumed front first, and
    // fallback is returned once it is empty.
    struct Shared {
        std::mutex mutex;
        std::vector<WhisperDecodeOptions> calls;
        std::vector<std::size_t> sizes;
        std::deque<std::vector<WhisperSegment>> answers;
        std::vector<WhisperSegment> fallback{{"слово", "ru"}};
    };

    explicit FakePipeline(std::shared_ptr<Shared> shared)
        : shared_(std::move(shared))
    {
    }

    std::optional<std::vector<int>> tokenize(const std::string& text) override
    {
        std::vector<int> tokens;
        for (unsigned char c : text)
            tokens.push_back(c);
        tokens.push_back(5000); // a special token, always dropped
        return tokens;
    }
    // Byte values 0 to 255 fall below 1000 and count as text, while the 5000 appended by tokenize
    // counts as special.
    int firstSpecialToken() const override { return 1000; }
    std::vector<WhisperSegment> transcribe(
        std::span<const float> samples, const WhisperDecodeOptions& options, std::stop_token) override
    {
        std::lock_guard lock(shared_->mutex);
        shared_->calls.push_back(options);
        shared_->sizes.push_back(samples.size());
        if (shared_->answers.empty())
            return shared_->fallback;
        auto answer = shared_->answers.front();
        shared_->answers.pop_front();
        return answer;
    }

private:
    std::shared_ptr<Shared> shared_;
};

// The tokenizer's bytes without the special token, as the expected prompts are built in the tests.
std::vector<int> bytes(const std::string& text)
{
    std::vector<int> tokens;
    for (unsigned char c : text)
        tokens.push_back(c);
    return tokens;
}

class WhisperEngineTest : public ::testing::Test {
protected:
    // The model file starts as 64 bytes of 'm', the same as pinnedContents, so the check passes
    // unless a test changes one of them.
    WhisperEngineTest()
    {
        writeModel(std::string(64, 'm'));
        CoreLog::setSink([this](CoreLog::Level level, std::string_view line) {
            std::lock_guard lock(logMutex);
            log.emplace_back(level, std::string(line));
        });
    }
    // The sink captures this fixture, so it is cleared before the fixture is destroyed.
    ~WhisperEngineTest() override { CoreLog::setSink({}); }

    void writeModel(const std::string& contents)
    {
        fs::create_directories(temp / "v");
        std::ofstream(temp / "v/model.bin", std::ios::binary) << contents;
        modelContents = contents;
    }

    // The manifest's size and hash come from the "pinned" file and are read each time location is
    // called, so the installed model must match pinnedContents byte for byte.
    ModelLocation location() const
    {
        return ModelLocation{temp.path(), "v",
            ModelManifest{"owner/models", "main", "",
                {{"model.bin", static_cast<std::int64_t>(pinnedContents.size()),
                    ModelFolder::sha256(temp / "pinned")}}}};
    }

    std::unique_ptr<WhisperEngine> engine()
    {
        // The pinned file is written before the engine exists, so any location call it makes sees
        // these contents.
        std::ofstream(temp / "pinned", std::ios::binary) << pinnedContents;
        WhisperEngine::Services services;
        // Counts the load, records the file, wakes the waiting test, blocks while holdLoad is set,
        // then throws if failLoad is set or returns a pipeline on the shared state.
        services.load = [this](const fs::path& file) -> std::unique_ptr<WhisperPipeline> {
            std::unique_lock lock(loadMutex);
            ++loads;
            loadedFile = file;
            loadChanged.notify_all();
            loadChanged.wait(lock, [&] { return !holdLoad; });
            if (failLoad)
                throw OrvaneError::engineUnavailable("load failed");
            return std::make_unique<FakePipeline>(shared);
        };
        services.location = [this] { return location(); };
        // With gateRanges unset the gate reports itself unavailable; otherwise it returns the
        // ranges that start inside the clip.
        services.speechRanges
            = [this](std::span<const float> samples) -> std::optional<std::vector<ChunkPacker::Range>> {
            ++gateCalls;
            if (!gateRanges)
                return std::nullopt;
            std::vector<ChunkPacker::Range> out;
            for (auto r : *gateRanges)
                if (r.start < static_cast<std::int64_t>(samples.size()))
                    out.push_back(r);
            return out;
        };
        return std::make_unique<WhisperEngine>(std::string(EngineID::whisperSmall), services);
    }

    std::size_t logCount(const std::string& line)
    {
        std::lock_guard lock(logMutex);
        return static_cast<std::size_t>(
            std::count_if(log.begin(), log.end(), [&](const auto& entry) { return entry.second == line; }));
    }
    bool logContains(const std::string& part)
    {
        std::lock_guard lock(logMutex);
        return std::any_of(
            log.begin(), log.end(), [&](const auto& entry) { return entry.second.find(part) != std::string::npos; });
    }

    test::TempFolder temp;
    std::string modelContents;
    std::string pinnedContents = std::string(64, 'm');
    std::shared_ptr<FakePipeline::Shared> shared = std::make_shared<FakePipeline::Shared>();
    std::mutex loadMutex;
    std::condition_variable loadChanged;
    int loads = 0;
    bool holdLoad = false;
    bool failLoad = false;
    fs::path loadedFile;
    int gateCalls = 0;
    // nullopt means the gate is unavailable, while an empty vector means it found no speech.
    std::optional<std::vector<ChunkPacker::Range>> gateRanges;
    std::mutex logMutex;
    std::vector<std::pair<CoreLog::Level, std::string>> log;
};

// The first prepare is held inside the load while a second prepare and an unload arrive. The test
// expects a single load that still ends loaded, logs once and reads v/model.bin, and a later
// prepare after a real unload loads again.
TEST_F(WhisperEngineTest, ConcurrentPreparesLoadOnce)
{
    auto e = engine();
    EXPECT_EQ(e->displayName(), "Whisper small");
    EXPECT_EQ(e->variant(), "openai_whisper-small");
    holdLoad = true;
    std::thread first([&] { e->prepare({}); });
    {
        std::unique_lock lock(loadMutex);
        // Waiting for loads == 1 makes sure the first prepare is inside the load before the others
        // start.
        loadChanged.wait(lock, [&] { return loads == 1; });
    }
    std::thread second([&] { e->prepare({}); });
    e->unload(); // during the load: the load still ends loaded
    {
        std::lock_guard lock(loadMutex);
        holdLoad = false;
    }
    loadChanged.notify_all();
    first.join();
    second.join();
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(e->isLoaded());
    EXPECT_EQ(logCount("Whisper small загружен"), 1u);
    EXPECT_EQ(loadedFile, temp / "v/model.bin");
    e->unload();
    EXPECT_FALSE(e->isLoaded());
    e->prepare({});
    EXPECT_EQ(loads, 2);
}

TEST_F(WhisperEngineTest, AFailedLoadLeavesItUnloadedAndTheNextPrepareTriesAgain)
{
    auto e = engine();
    failLoad = true;
    EXPECT_THROW(e->prepare({}), OrvaneError);
    EXPECT_FALSE(e->isLoaded());
    failLoad = false;
    e->prepare({});
    // Two loads: the failed one and the retry.
    EXPECT_EQ(loads, 2);
}

// Each case restores the good model, then damages it. The engine must answer modelNotInstalled
// without calling the loader, and since loads is never reset, it stays 0 across all four cases.
TEST_F(WhisperEngineTest, ModelFilesThatFailTheirCheckNeverReachTheRuntime)
{
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const std::vector<Case> cases = {
        {"missing", [&] { fs::remove(temp / "v/model.bin"); }},
        {"truncated", [&] { writeModel(std::string(10, 'm')); }},
        {"same size, other bytes", [&] { writeModel(std::string(64, 'x')); }},
        {"longer", [&] { writeModel(std::string(100, 'm')); }},
    };
    for (const auto& c : cases) {
        writeModel(std::string(64, 'm'));
        c.damage();
        auto e = engine();
        try {
            e->prepare({});
            ADD_FAILURE() << c.name;
        } catch (const OrvaneError& error) {
            EXPECT_EQ(error, OrvaneError::modelNotInstalled("Whisper small")) << c.name;
        }
        EXPECT_EQ(loads, 0) << c.name;
    }
}

TEST_F(WhisperEngineTest, LanguageChoice)
{
    auto e = engine();
    struct Case {
        std::vector<std::string> codes;
        std::optional<std::string> language;
        bool detect;
    };
    // Given codes are handed over with detection off (ru and en give ru); an empty set, or a code
    // Whisper lacks, leaves the language unset and turns detection on.
    const std::vector<Case> cases = {
        {{"ru", "en"}, "ru", false}, {{}, std::nullopt, true}, {{"en"}, "en", false},
        {{"xx"}, std::nullopt, true}, // not a Whisper language: never handed to the runtime
    };
    for (const auto& c : cases) {
        TranscriptionOptions options;
        options.language = LanguageSet(c.codes);
        e->decodeChunk(std::vector<float>(16000, 0.1f), 1.0, std::nullopt, options, "1/1", {});
        EXPECT_EQ(shared->calls.back().language, c.language);
        EXPECT_EQ(shared->calls.back().detectLanguage, c.detect);
    }
}

// The first chunk's prompt is the hint built with 400 plus the punctuation example, capped at 223
// tokens, each part prefixed with a space. A later chunk drops the example, and adds the previous
// text's tail after a hint built with 200.
TEST_F(WhisperEngineTest, PromptsCarryHintStyleAndTheTailOfThePreviousChunk)
{
    auto e = engine();
    TranscriptionOptions options;
    options.language = LanguageSet::russian();
    options.terms = {"Orvane", "Kubernetes"};
    const auto style = *PromptBuilder::punctuationExample(options.language);
    const auto hint = *PromptBuilder::speechHint(options.terms, 400);

    e->decodeChunk(std::vector<float>(16000, 0.1f), 1.0, std::nullopt, options, "1/2", {});
    EXPECT_EQ(shared->calls.back().promptTokens,
        PromptBuilder::whisperPrompt(bytes(" " + hint), bytes(" " + style), {}, 223));

    const std::string previous = "Мы обсудили план, сроки и бюджет. Потом перешли к вопросам.";
    e->decodeChunk(std::vector<float>(16000, 0.1f), 1.0, previous, options, "2/2", {});
    const auto tail = *ChunkContext::tail(previous);
    EXPECT_EQ(shared->calls.back().promptTokens,
        PromptBuilder::whisperPrompt(
            bytes(" " + *PromptBuilder::speechHint(options.terms, 200)), {}, bytes(" " + tail), 223));

    // An unpunctuated previous text gives no tail: the base prompt.
    e->decodeChunk(
        std::vector<float>(16000, 0.1f), 1.0, std::string("раз два три четыре пять шесть семь"), options, "2/2", {});
    EXPECT_EQ(shared->calls.back().promptTokens,
        PromptBuilder::whisperPrompt(bytes(" " + hint), bytes(" " + style), {}, 223));
    // The prompt never passes 223 tokens.
    options.terms.assign(200, "слово");
    e->decodeChunk(std::vector<float>(16000, 0.1f), 1.0, std::nullopt, options, "1/1", {});
    EXPECT_LE(shared->calls.back().promptTokens->size(), 223u);
}

// A blank answer ("  ") to a chunk decoded with the previous text's tail leads to a second decode
// with another prompt, whose answer wins and is logged. A chunk already on the base prompt has
// nothing to fall back to, so its empty answer stands after one call.
TEST_F(WhisperEngineTest, AnEmptyChunkWithContextIsDecodedAgainWithoutIt)
{
    auto e = engine();
    TranscriptionOptions options;
    options.language = LanguageSet::russian();
    const std::string previous = "Мы обсудили план, сроки и бюджет. Потом перешли к вопросам.";
    shared->answers = {{{"  ", "ru"}}, {{"второй раз", "ru"}}};
    const auto decoded = e->decodeChunk(std::vector<float>(16000, 0.1f), 1.0, previous, options, "2/3", {});
    EXPECT_EQ(decoded.text, "второй раз");
    ASSERT_EQ(shared->calls.size(), 2u);
    EXPECT_NE(shared->calls[0].promptTokens, shared->calls[1].promptTokens);
    EXPECT_EQ(logCount("Whisper: пустой кусок 2/3 — распознаю его заново без контекста"), 1u);

    // With the base prompt already used, an empty chunk is accepted.
    shared->answers = {{{"", "ru"}}};
    EXPECT_EQ(e->decodeChunk(std::vector<float>(16000, 0.1f), 1.0, std::nullopt, options, "1/3", {}).text, "");
    EXPECT_EQ(shared->calls.size(), 3u);
}

// With 10 s of speech, 5 words looks too sparse, so the chunk is decoded twice more: once with
// only the sample and once without prompts. The 12-word candidate is kept, since 50 words are too
// many. An empty answer over 3.9 s (62400 samples) gets no recheck.
TEST_F(WhisperEngineTest, ASparseChunkIsRecheckedAndTheBestCandidateKept)
{
    auto e = engine();
    TranscriptionOptions options;
    options.language = LanguageSet::russian();
    options.terms = {"Orvane"}; // the base prompt differs from the sample alone
    // 10 s of speech, 5 words: suspicious. "только образец" gives 12 words, "без подсказок" 50 (too many).
    shared->answers = {{{"раз два три четыре пять", "ru"}},
        {{"один два три четыре пять шесть семь восемь девять десять одиннадцать двенадцать", std::nullopt}},
        {{std::string(50 * 6, 'a'), "en"}}};
    std::string fifty;
    for (int i = 0; i < 50; ++i)
        fifty += "сл ";
    // The 300 'a's are a single word, so they are swapped for fifty two-letter words to give the
    // third candidate its 50.
    shared->answers[2] = {{fifty, "en"}};
    const auto decoded = e->decodeChunk(std::vector<float>(160000, 0.1f), 10.0, std::nullopt, options, "1/1", {});
    EXPECT_EQ(shared->calls.size(), 3u);
    EXPECT_EQ(decoded.text, "один два три четыре пять шесть семь восемь девять десять одиннадцать двенадцать");
    // The kept candidate reported no language, yet the result carries ru.
    EXPECT_EQ(decoded.language, "ru"); // the chosen candidate had none
    EXPECT_TRUE(logContains("Whisper: в куске 1/1 мало слов (5 за 10 с речи) — перепроверил: только образец, 12 слов"));

    // 3.9 s without words is not rechecked.
    shared->calls.clear();
    shared->answers = {{{"", "ru"}}};
    e->decodeChunk(std::vector<float>(62400, 0.1f), 3.9, std::nullopt, options, "1/1", {});
    EXPECT_EQ(shared->calls.size(), 1u);
}

// With no language and no terms there is no prompt at all, so every recheck variant would repeat
// the first decode, and only that one call is made despite 2 words in 10 s.
TEST_F(WhisperEngineTest, WithoutAStyleSampleTheRecheckSkipsPromptsAlreadyTried)
{
    auto e = engine();
    TranscriptionOptions options; // automatic: no sample, no terms: no prompt at all
    shared->answers = {{{"два слова", "de"}}};
    e->decodeChunk(std::vector<float>(160000, 0.1f), 10.0, std::nullopt, options, "1/1", {});
    EXPECT_EQ(shared->calls.size(), 1u);
    EXPECT_EQ(shared->calls[0].promptTokens, std::nullopt);
}

TEST_F(WhisperEngineTest, ClipsAreCutByTheGateOrAtQuietPoints)
{
    auto e = engine();
    TranscriptionOptions options;
    options.useVAD = true;
    const AudioClip twenty{std::vector<float>(20 * 16000, 0.1f), 16000};
    const AudioClip ten{std::vector<float>(10 * 16000, 0.1f), 16000};

    // Gate unavailable: quiet points, with the note only past 15 s.
    EXPECT_EQ(e->transcribe(twenty, options, {}).note, WhisperEngine::quietSplitNote);
    EXPECT_EQ(e->transcribe(ten, options, {}).note, std::nullopt);

    // No speech found: empty without any decode.
    gateRanges = std::vector<ChunkPacker::Range>{};
    const auto before = shared->calls.size();
    try {
        e->transcribe(ten, options, {});
        ADD_FAILURE();
    } catch (const OrvaneError& error) {
        EXPECT_EQ(error.kind(), OrvaneError::Case::emptyTranscript);
    }
    EXPECT_EQ(shared->calls.size(), before);

    // Speech ranges: one chunk of packed speech.
    gateRanges = std::vector<ChunkPacker::Range>{{16000, 48000}};
    const auto transcript = e->transcribe(ten, options, {});
    EXPECT_EQ(transcript.text, "слово");
    EXPECT_EQ(transcript.detectedLanguage, "ru");
    EXPECT_EQ(transcript.engineID, "local.whisper.small");
    // The range 16000 to 48000 holds 32000 samples, padded by padSamples on each side into one
    // chunk.
    EXPECT_EQ(shared->sizes.back(), static_cast<std::size_t>(32000 + 2 * ChunkPacker::padSamples));

    // Without voice detection an empty clip decodes nothing, and a clip whose
    // text is blank gives an empty transcript: the caller decides what that means.
    options.useVAD = false;
    const auto empty = e->transcribe(AudioClip{{}, 16000}, options, {});
    EXPECT_EQ(empty.text, "");
    EXPECT_EQ(empty.engineID, "local.whisper.small");
    shared->answers.clear();
    shared->fallback = {{"  \n ", "ru"}};
    EXPECT_EQ(e->transcribe(ten, options, {}).text, "");
}

// A 40 s clip at 44100 Hz. The first answer has no language and the second says en, so en is
// reported. The decoded sizes add up to the resampled length, 40 × 16000 = 640000 samples, within
// 100.
TEST_F(WhisperEngineTest, TheFirstReportedLanguageStaysAndOtherRatesAreResampled)
{
    auto e = engine();
    shared->answers = {{{"первый", std::nullopt}}, {{"second", "en"}}, {{"третий", "ru"}}};
    const AudioClip clip{std::vector<float>(static_cast<std::size_t>(40 * 44100), 0.1f), 44100};
    const auto transcript = e->transcribe(clip, {}, {});
    EXPECT_EQ(transcript.detectedLanguage, "en");
    std::size_t total = 0;
    for (auto size : shared->sizes)
        total += size;
    EXPECT_NEAR(static_cast<double>(total), 40.0 * 16000, 100);
}

// A token stopped before the call gives a cancelled error with no decode.
TEST_F(WhisperEngineTest, ACancelledCallerDecodesNothing)
{
    auto e = engine();
    std::stop_source stop;
    stop.request_stop();
    try {
        e->decodeChunk(std::vector<float>(16000, 0.1f), 1.0, std::nullopt, {}, "1/1", stop.get_token());
        ADD_FAILURE();
    } catch (const OrvaneError& error) {
        EXPECT_EQ(error.kind(), OrvaneError::Case::cancelled);
    }
    EXPECT_TRUE(shared->calls.empty());
}

TEST_F(WhisperEngineTest, TheRealRuntimeBehindTheEngineOnTheTinyModel)
{
    test::writeScriptedTinyWhisperModel(temp / "v/model.bin");
    std::ifstream in(temp / "v/model.bin", std::ios::binary);
    // The scripted model becomes the pinned contents, so the manifest's size and hash match the
    // installed file.
    pinnedContents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::ofstream(temp / "pinned", std::ios::binary) << pinnedContents;
    const std::vector<float> phrase = test::spokenClip(temp.path(), "hello world");
    // A synthesized "hello world" must be longer than one second at 16 kHz, or the clip tools
    // failed.
    ASSERT_GT(phrase.size(), 16000u) << "espeak-ng or sox failed";
    // The engine's own runtime loader and decode settings, with a language
    // and terms (the prompt's road): the scripted model answers its word, one
    // of the phrase's.
    WhisperEngine::Services services;
    services.load = [](const fs::path& file) { return WhisperCppPipeline::load(file); };
    services.location = [this] { return location(); };
    // Russian and a term make the engine build a prompt; the scripted model answers its word
    // whatever it hears, and the turbo ID reports large-v3-turbo.
    WhisperEngine real(std::string(EngineID::whisperTurbo), services);
    real.prepare({});
    TranscriptionOptions options;
    options.language = LanguageSet::russian();
    options.terms = {"Orvane"};
    const auto transcript = real.transcribe(AudioClip{phrase, 16000}, options, {});
    EXPECT_EQ(transcript.engineID, "local.whisper.large-v3-turbo");
    EXPECT_TRUE(test::holdsTinyWhisperText(transcript.text)) << transcript.text;
}

} // namespace
} // namespace orvane
