/*
 * Tests the "--transcribe" tool against three scripted back-ends: a plain engine for Parakeet, a
 * live fake for Whisper Small, and a plain engine for Apple Speech. A Russian phrase is
 * synthesized once per suite and loaded once into a shared clip, so tests can compare sample
 * counts and durations with what the engines saw. Each test gets a fresh harness with Parakeet as
 * the active engine. run() appends the extra switches after "--transcribe file" and dispatches
 * them. Unless a test replaces it, the harness's text step returns the text with the mode name in
 * brackets.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "app/dictation/AudioFileLoader.h"
#include "app/tests/tools/FakeEngines.h"
#include "app/tests/tools/SpeechFixtures.h"
#include "app/tests/tools/ToolHarness.h"
#include "app/tools/ToolRun.h"
#include "app/tools/TranscribeTool.h"
#include "core/engine/EngineID.h"
#include "core/queries/CoreTexts.h"
#include "core/services/ModelChoice.h"
#include "core/tests/support/TempFolder.h"

using namespace orvane;
using namespace orvane::CLITools;
using namespace orvane::test;
using testing::ElementsAre;

namespace {

class TranscribeTool : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new TempFolder;
        wav_ = spokenWav(folder_->path(), "phrase.wav", "ну вот, привет, мир", "ru");
        // The clip is loaded with the same loader the tool uses, so its sample count and duration
        // match what the engines receive.
        clip_ = new AudioClip(AudioFileLoading::load(wav_));
    }
    static void TearDownTestSuite()
    {
        // The clip and the folder are owned by the suite and freed here, so pointer statics do not
        // outlive it.
        delete clip_;
        delete folder_;
        folder_ = nullptr;
    }

    TranscribeTool()
    {
        parakeet = std::make_shared<ScriptedBackend>(EngineID::parakeetV3, EngineAvailability::ready());
        small = std::make_shared<ScriptedBackend>(EngineID::whisperSmall, EngineAvailability::ready());
        apple = std::make_shared<ScriptedBackend>(EngineID::appleSpeech, EngineAvailability::ready());
        plain = std::make_shared<ScriptedEngine>(std::string(EngineID::parakeetV3));
        live = std::make_shared<FakeLiveEngine>(std::string(EngineID::whisperSmall));
        appleEngine = std::make_shared<ScriptedEngine>(std::string(EngineID::appleSpeech));
        parakeet->engine = plain;
        small->engine = live;
        apple->engine = appleEngine;
        h = std::make_unique<ToolHarness>(std::vector<std::shared_ptr<ScriptedBackend>>{parakeet, small, apple});
        h->loadAudio = [](const std::filesystem::path& file) { return AudioFileLoading::load(file); };
        h->settings.recognition.activeEngineID = std::string(EngineID::parakeetV3);
        h->settings.text.dictionary.addTerm("Orvane");
        // The clock is moved directly inside recognition rather than through the harness's wait.
        // The summary therefore reports a fixed recognition time (1.25 s, printed as "1.2 s"),
        // while the harness's list of waits stays empty.
        plain->during = [this] { h->ui.manualClock().advance(1.25); };
    }

    // The extra switches come after the file. The file defaults to the suite's WAV, and tests pass
    // other paths to reach failure cases.
    void run(std::initializer_list<std::string> rest, std::string file = wav_.string())
    {
        Arguments arguments{"orvane", "--transcribe", file};
        arguments.insert(arguments.end(), rest);
        auto context = h->context();
        ManualMainThreadDispatcher main;
        Reporter reporter([] { return nullptr; }, main);
        ReportAccess reports{reporter, false, "", {}};
        runTool(choose(arguments), arguments, context, reports);
    }

    // Uses the same one-decimal formatting the expected summary lines need.
    static std::string audio() { return oneDecimal(clip_->duration()); }

    // Appends a rewrite-kind mode with a random id and returns a copy. Later edits to the copy
    // must be written back into the settings' list, as the mode test does.
    Mode addMode(const std::string& name)
    {
        Mode mode(Uuid::random(), name, Mode::Kind::rewrite, "Перепиши.", false);
        h->settings.modes.list.push_back(mode);
        return mode;
    }

    static TempFolder* folder_;
    static std::filesystem::path wav_;
    static AudioClip* clip_;
    std::shared_ptr<ScriptedBackend> parakeet, small, apple;
    std::shared_ptr<ScriptedEngine> plain, appleEngine;
    std::shared_ptr<FakeLiveEngine> live;
    std::unique_ptr<ToolHarness> h;
};

TempFolder* TranscribeTool::folder_ = nullptr;
std::filesystem::path TranscribeTool::wav_;
AudioClip* TranscribeTool::clip_ = nullptr;

} // namespace

TEST_F(TranscribeTool, TheEngineTestWritesTheSummaryTheRawAndTheCleanedText)
{
    run({});

    // The default mode, "Как есть", is what the harness's text step puts in brackets on the
    // cleaned line.
    EXPECT_THAT(h->lines(),
        ElementsAre("engine: local.parakeet.v3  audio: " + audio() + " s  time: 1.2 s", "raw:     ну вот привет мир",
            "cleaned: ну вот привет мир [Как есть]"));
    EXPECT_EQ(plain->samplesHeard, clip_->samples.size());
    ASSERT_EQ(plain->asked.size(), 1u);
    const auto& options = plain->asked[0];
    // Without --no-terms, the dictionary's terms are passed to the engine.
    EXPECT_EQ(options.terms, h->settings.text.dictionary.terms());
    EXPECT_EQ(options.terms, std::vector<std::string>{"Orvane"});
    EXPECT_TRUE(options.useVAD);
    EXPECT_EQ(options.language,
        EngineCatalog::languageSupport(
            EngineID::parakeetV3, ModelChoice::modelForEngine(h->settings, EngineID::parakeetV3))
            .normalized(h->settings.recognition.language));
    EXPECT_EQ(h->logFlushes, 1);
    EXPECT_TRUE(h->waited.empty());
}

TEST_F(TranscribeTool, SwitchesLeaveOutTheTermsAndTheVoiceDetection)
{
    run({"--no-terms", "--no-vad", "--realtime", "--progress"});
    ASSERT_EQ(plain->asked.size(), 1u);
    EXPECT_TRUE(plain->asked[0].terms.empty());
    EXPECT_FALSE(plain->asked[0].useVAD);
    // --realtime and --progress without --live change nothing.
    EXPECT_EQ(h->lines().size(), 3u);
    EXPECT_TRUE(h->waited.empty());
}

TEST_F(TranscribeTool, FailuresEndTheRunWithOneLine)
{
    // An engine id the catalog does not know ends the run before any audio is loaded.
    run({"--engine", "no.such.engine"});
    EXPECT_THAT(h->lines(), ElementsAre("❌ engine not available: no.such.engine"));

    h->output.clear();
    run({}, (folder_->path() / "missing.wav").string());
    EXPECT_THAT(h->lines(), ElementsAre("❌ «missing.wav» не найден"));
    h->output.clear();
    // A file with text in it exists but does not decode as audio, so it gets a different message
    // from a missing file.
    std::ofstream(folder_->path() / "notes.wav") << "текст, а не звук";
    run({}, (folder_->path() / "notes.wav").string());
    EXPECT_THAT(h->lines(), ElementsAre("❌ «notes.wav» — не аудиофайл или файл повреждён"));

    h->output.clear();
    // The dictation path reports a missing file with its own shorter line.
    run({"--as-dictation"}, (folder_->path() / "missing.wav").string());
    EXPECT_THAT(h->lines(), ElementsAre("❌ no audio file"));

    h->output.clear();
    // Our own errors in the user's words, never in their log form.
    for (const OrvaneError& failure : {OrvaneError::emptyTranscript(), OrvaneError::modelNotInstalled("Whisper")}) {
        h->output.clear();
        plain->failure = failure;
        run({});
        EXPECT_THAT(h->lines(), ElementsAre("❌ " + CoreTexts::errorDescription(failure)));
        // The line must hold the description, not the error's type name.
        EXPECT_EQ(h->lines()[0].find("OrvaneError"), std::string::npos) << h->lines()[0];
    }

    h->output.clear();
    // The live replay is refused for Apple Speech before its engine is asked anything.
    run({"--engine", std::string(EngineID::appleSpeech), "--live"});
    EXPECT_THAT(h->lines(), ElementsAre("❌ apple.speech can't decode while recording"));
    EXPECT_TRUE(appleEngine->asked.empty());
}

TEST_F(TranscribeTool, TheLiveReplayFeedsTenthsOfASecondAndReportsItsProgress)
{
    // Voice detection is turned off in the settings, so the live path's warning appears without
    // --no-vad on the command line.
    h->settings.recognition.useVAD = false;
    // The long tail makes each progress text longer than 70 characters, so the trimming to its end
    // is exercised.
    live->longTail = std::string(100, 'x');
    run({"--engine", std::string(EngineID::whisperSmall), "--live", "--progress", "--realtime"});

    const std::size_t slices = (clip_->samples.size() + 1599) / 1600;
    EXPECT_EQ(live->record->slices, static_cast<int>(slices));
    EXPECT_EQ(live->record->fed, clip_->samples.size());
    EXPECT_EQ(live->record->recordingSamples, clip_->samples.size());
    // With --realtime, each slice is followed by one virtual wait of 0.1 s, the slice's own
    // length.
    EXPECT_EQ(h->waited, std::vector<double>(slices, 0.1));
    EXPECT_EQ(live->wholeTranscriptions, 0);
    ASSERT_EQ(live->asked.size(), 1u);
    // The options still carry the settings' detection switch, even though the warning line says it
    // is ignored.
    EXPECT_FALSE(live->asked[0].useVAD);

    std::vector<std::string> expected{"⚠️ --live always uses the speech detector: --no-vad is ignored"};
    // A progress line comes every ten slices, one second of audio. It shows min(n × 1600, samples)
    // / 16000 seconds and the last 70 bytes of the text after "…". For n = 10 that is "progress
    // 1.0 s: …" followed by seventy x's.
    for (std::size_t n = 10; n <= slices; n += 10) {
        const std::string text = "распознано " + std::to_string(n / 10) + " " + std::string(100, 'x');
        expected.push_back("progress " + oneDecimal(std::min<std::size_t>(n * 1600, clip_->samples.size()) / 16000.0)
            + " s: …" + text.substr(text.size() - 70));
    }
    // After the last slice one more progress line reports the full duration, with the text
    // produced after stopping.
    expected.push_back("progress " + oneDecimal(clip_->duration()) + " s: …после остановки");
    expected.push_back("live:    готово до остановки: 2 из 3 кусков");
    // The time spans only what follows the end of the recording.
    expected.push_back("engine: local.whisper.small  audio: " + audio() + " s  time: " + oneDecimal(0) + " s");
    expected.push_back("raw:     живой текст");
    expected.push_back("cleaned: живой текст [Как есть]");
    EXPECT_EQ(h->lines(), expected);
}

TEST_F(TranscribeTool, TheLiveReplayOfAnEmptyClipFinishesAtOnce)
{
    // An empty clip gives zero slices; the recording must still be finished and the live summary
    // written.
    h->loadAudio = [](const std::filesystem::path&) { return AudioClip{}; };
    run({"--engine", std::string(EngineID::whisperSmall), "--live", "--no-vad"});
    EXPECT_EQ(live->record->slices, 0);
    EXPECT_TRUE(live->record->finished);
    EXPECT_EQ(h->lines().at(0), "⚠️ --live always uses the speech detector: --no-vad is ignored");
    EXPECT_EQ(h->lines().at(1), "live:    готово до остановки: 2 из 3 кусков");
}

TEST_F(TranscribeTool, AModeNamedShapesTheSettingsAndRunsItsStepsOnTheRawText)
{
    Mode mode = addMode("Письмо другу");
    mode.engineID = std::string(EngineID::whisperSmall);
    mode.useVAD = false;
    // The edited copy replaces the stored mode, so the tool sees its engine and detection
    // settings.
    h->settings.modes.list.back() = mode;
    // A plain scripted engine stands in for the live fake, so an ordinary whole-clip transcription
    // can be checked.
    small->engine = std::make_shared<ScriptedEngine>(std::string(EngineID::whisperSmall));
    auto smallEngine = std::static_pointer_cast<ScriptedEngine>(small->engine);
    smallEngine->text = "дорогой друг";
    // The named mode's step returns an issue and the raw text. Every other mode only adds a
    // period, which is how the cleaned line becomes "дорогой друг.".
    h->processText = [](const std::string& text, const Mode& m) {
        if (m.name == "Письмо другу")
            return StepPipeline::Result{"Дорогой друг!", {TextIssue::aiNotConfigured()}, false, text};
        return StepPipeline::Result{text + ".", {}, false, std::nullopt};
    };

    run({"--mode", "Письмо другу"});

    // Without --engine the mode's engine is asked, with the mode's voice detection.
    EXPECT_TRUE(plain->asked.empty());
    ASSERT_EQ(smallEngine->asked.size(), 1u);
    EXPECT_FALSE(smallEngine->asked[0].useVAD);
    const auto lines = h->lines();
    ASSERT_EQ(lines.size(), 4u) << h->output;
    EXPECT_EQ(lines[0].rfind("engine: local.whisper.small  audio: ", 0), 0u);
    EXPECT_EQ(lines[1], "raw:     дорогой друг");
    EXPECT_EQ(lines[2], "cleaned: дорогой друг.");
    // The mode line carries the mode's text followed by the user-facing text of each issue.
    EXPECT_EQ(lines[3], "mode:    Дорогой друг!  ⚠️ " + CoreTexts::text(TextIssue::aiNotConfigured()));
    // The default cleaning step runs first, then the named mode's steps.
    EXPECT_THAT(h->processed, ElementsAre("Как есть", "Письмо другу"));
}

TEST_F(TranscribeTool, AModeNobodyHasIsSaidAndChangesNothing)
{
    addMode("Письмо");
    // Lookup is case-sensitive: "письмо" does not match "Письмо". The warning comes after the
    // normal output, and the run is otherwise unchanged.
    run({"--mode", "письмо"});
    EXPECT_THAT(h->lines(),
        ElementsAre("engine: local.parakeet.v3  audio: " + audio() + " s  time: 1.2 s", "raw:     ну вот привет мир",
            "cleaned: ну вот привет мир [Как есть]", "⚠️ no mode named письмо"));
    EXPECT_EQ(plain->asked.size(), 1u);
}

TEST_F(TranscribeTool, TheDictationTestWritesTheEnginesAndTheOutcome)
{
    struct Case {
        DictationOutcome outcome;
        std::vector<std::string> lines;
    };
    // Each outcome kind maps to its own final line. text prints the text with its engine and then
    // any warning; rejected prints the reason; failed prints the engine and the error; cancelled
    // prints a single word.
    DictationOutcome text{DictationOutcome::Kind::text, {"Привет, мир.", "apple.speech", std::nullopt, 0, std::nullopt},
        "Parakeet недоступен — распознано встроенным", "", "", ""};
    DictationOutcome plainText = text;
    plainText.warning.reset();
    DictationOutcome rejected{DictationOutcome::Kind::rejected, {"Продолжение следует", "", std::nullopt, 0, {}},
        std::nullopt, "похоже на выдумку движка", "", ""};
    DictationOutcome failed{DictationOutcome::Kind::failed, {}, std::nullopt, "", "Сеть недоступна", "cloud.groq"};
    DictationOutcome cancelled{DictationOutcome::Kind::cancelled, {}, std::nullopt, "", "", ""};
    const std::vector<Case> cases{
        {text,
            {"engine: local.parakeet.v3", "engine: apple.speech", "text (apple.speech): Привет, мир.",
                "⚠️ Parakeet недоступен — распознано встроенным"}},
        {plainText, {"engine: local.parakeet.v3", "engine: apple.speech", "text (apple.speech): Привет, мир."}},
        {rejected, {"engine: local.parakeet.v3", "engine: apple.speech", "rejected: похоже на выдумку движка"}},
        {failed, {"engine: local.parakeet.v3", "engine: apple.speech", "❌ cloud.groq: Сеть недоступна"}},
        {cancelled, {"engine: local.parakeet.v3", "engine: apple.speech", "cancelled"}},
    };
    for (const auto& c : cases) {
        h->output.clear();
        std::string seenEngine;
        std::size_t seenSamples = 0;
        // The fake step reports two engines in turn, and each report becomes its own "engine:"
        // line before the outcome.
        h->transcriptionStep = [&](const AudioClip& clip, const AppSettings&, const std::string& id,
                                   const std::function<void(const std::string&)>& onEngine) {
            seenEngine = id;
            seenSamples = clip.samples.size();
            onEngine(id);
            onEngine("apple.speech");
            return c.outcome;
        };
        // In dictation mode the unknown "--mode" value gets no warning line. The step receives the
        // active engine's id and the whole clip.
        run({"--as-dictation", "--no-terms", "--live", "--mode", "нет такого"});
        EXPECT_EQ(h->lines(), c.lines);
        EXPECT_EQ(seenEngine, EngineID::parakeetV3);
        EXPECT_EQ(seenSamples, clip_->samples.size());
    }
    // No engine is asked by the tool itself, no text step runs.
    EXPECT_TRUE(plain->asked.empty());
    EXPECT_TRUE(h->processed.empty());
}
