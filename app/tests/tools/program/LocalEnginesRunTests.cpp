// The developer tools through the application's own program, on the real
// on-device engines: the tiny scripted Whisper model and the tiny Parakeet
// model are downloaded from a hub on the loopback into the run's own support
// folder, listed, and then transcribe a spoken file plainly, while being
// replayed as a recording, and as a dictation; the system recogniser
// (pocketsphinx, en-US) takes a file as a stream. Every line is checked.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "app/tests/tools/ToolProcess.h"
#include "core/engine/EngineID.h"
#include "core/services/EngineCatalog.h"
#include "engines/models/ParakeetModels.h"
#include "engines/models/WhisperModels.h"
#include "engines/tests/models/ModelTestHub.h"
#include "engines/tests/sherpa/TinyParakeetModel.h"
#include "engines/tests/whisper/TinyWhisperModel.h"

using namespace orvane;
using namespace orvane::test;

namespace {

namespace fs = std::filesystem;

const std::string whisper(EngineID::whisperSmall);
const std::string parakeet(EngineID::parakeetV3);

bool matches(const std::string& line, const std::string& pattern)
{
    return std::regex_match(line, std::regex(pattern));
}

// Each line fully matches the pattern at its place, and there are as many.
void expectLines(const ToolRunResult& run, const std::vector<std::string>& patterns)
{
    const auto lines = run.lines();
    ASSERT_EQ(lines.size(), patterns.size()) << run.out << run.err;
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(matches(lines[i], patterns[i])) << "line " << i << ": " << lines[i] << "\npattern: " << patterns[i];
}

// A download watched in real time on the loopback: progress lines ("<s> s:
// <status>[ <note>]"), the first at 0 s; exactly one "downloaded in" line,
// before every line of a later status; last, the ready line with both times.
void expectASuccessfulDownload(const ToolRunResult& run)
{
    const auto lines = run.lines();
    ASSERT_GE(lines.size(), 3u) << run.out << run.err;
    const std::string progress = R"((\d+) s: (downloading \d+%( .+)?|preparing \(first-time compile\)|ready))";
    EXPECT_TRUE(matches(lines.front(), "0 s: .*") || matches(lines.front(), R"(downloaded in \d+ s)")) << run.out;
    int downloaded = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (matches(lines[i], R"(downloaded in \d+ s)")) {
            ++downloaded;
            continue;
        }
        EXPECT_TRUE(matches(lines[i], progress)) << lines[i];
        if (!matches(lines[i], R"(\d+ s: downloading.*)")) {
            EXPECT_EQ(downloaded, 1) << "a later status before the download line: " << lines[i];
        }
    }
    EXPECT_EQ(downloaded, 1) << run.out;
    EXPECT_TRUE(matches(lines.back(), R"(ready — preparation \d+ s, total \d+ s)")) << lines.back();
}

class LocalEnginesRun : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        process_ = new ToolProcess(ORVANE_PROGRAM);
        // The program's leak check at exit scans the runtimes' large heaps for
        // seconds each run; the tool run's own code is leak-checked through the
        // stand-in program's tests.
        process_->setEnvironment("ASAN_OPTIONS", "detect_leaks=0");
        const fs::path folder = process_->folder();
        wav_ = spokenWav(folder, "hello.wav", "hello world", "en-us");
        writeScriptedTinyWhisperModel(folder / "whisper.bin");
        parakeetWritten_ = writeTinyParakeetModel(folder / "parakeet");

        ModelTestHub whisperHub("ggerganov/whisper.cpp");
        whisperHub.add("ggml-small-q8_0.bin", readAll(folder / "whisper.bin"));
        process_->setEnvironment("ORVANE_MODEL_HUB", whisperHub.endpoint());
        whisperDownload_ = new ToolRunResult(process_->run({"--download", whisper}));

        ModelTestHub parakeetHub("csukuangfj/sherpa-onnx-nemo-parakeet-tdt-0.6b-v3-int8");
        for (const auto* file : {"encoder.int8.onnx", "decoder.int8.onnx", "joiner.int8.onnx", "tokens.txt"})
            parakeetHub.add(file, readAll(folder / "parakeet" / file));
        process_->setEnvironment("ORVANE_MODEL_HUB", parakeetHub.endpoint());
        parakeetDownload_ = new ToolRunResult(process_->run({"--download", parakeet}));
        process_->setEnvironment("ORVANE_MODEL_HUB", LoopbackServer::closedPortURL());
    }
    static void TearDownTestSuite()
    {
        delete whisperDownload_;
        delete parakeetDownload_;
        delete process_;
    }

    // Settings with the given active engine and recognition language.
    static void useEngine(const std::string& id, const std::string& language)
    {
        AppSettings settings;
        settings.recognition.activeEngineID = id;
        settings.recognition.language = LanguageSet({language});
        process_->writeSettings(settings);
    }

    static ToolProcess* process_;
    static fs::path wav_;
    static bool parakeetWritten_;
    static ToolRunResult* whisperDownload_;
    static ToolRunResult* parakeetDownload_;
};

ToolProcess* LocalEnginesRun::process_ = nullptr;
fs::path LocalEnginesRun::wav_;
bool LocalEnginesRun::parakeetWritten_ = false;
ToolRunResult* LocalEnginesRun::whisperDownload_ = nullptr;
ToolRunResult* LocalEnginesRun::parakeetDownload_ = nullptr;

TEST_F(LocalEnginesRun, BothModelsComeFromTheHubIntoTheRunsSupportFolderAndAreListedReady)
{
    ASSERT_TRUE(parakeetWritten_) << "python3 with onnx and numpy";
    for (const ToolRunResult* run : {whisperDownload_, parakeetDownload_}) {
        EXPECT_EQ(run->exitCode, 0);
        EXPECT_EQ(run->err, "");
        expectASuccessfulDownload(*run);
    }
    const fs::path support = process_->supportFolder();
    EXPECT_EQ(readAll(WhisperModels::location(whisper, support).folder() / "ggml-small-q8_0.bin"),
        readAll(process_->folder() / "whisper.bin"));
    EXPECT_EQ(readAll(ParakeetModels::location(support).folder() / "tokens.txt"),
        readAll(process_->folder() / "parakeet" / "tokens.txt"));

    // A model already there is not downloaded again.
    const ToolRunResult again = process_->run({"--download", whisper});
    EXPECT_EQ(again.out, "❌ " + whisper + ": ready\n");

    // Japanese: the system recogniser has no model for it and says where one goes.
    useEngine(whisper, "ja");
    const ToolRunResult list = process_->run({"--list-engines"});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.err, "");
    std::vector<std::string> expected;
    for (const auto& rows : {EngineCatalog::local(), EngineCatalog::cloud()}) {
        for (const auto& row : rows) {
            std::string status = "not downloaded";
            if (row.id == whisper || row.id == parakeet)
                status = "ready";
            else if (row.isCloud())
                status = "needs API key";
            else if (row.id == EngineID::appleSpeech)
                status = "unavailable: Встроенный движок Linux понимает только английский — для этого языка скачай "
                         "Whisper или Parakeet.";
            expected.push_back(row.id + "\t" + row.name + "\t" + status);
        }
    }
    EXPECT_EQ(list.lines(), expected);
}

TEST_F(LocalEnginesRun, WhisperTranscribesPlainlyLiveAndAsADictation)
{
    ASSERT_EQ(whisperDownload_->exitCode, 0);
    useEngine(whisper, "en");
    const std::string audio = R"(engine: local\.whisper\.small  audio: 1\.\d s  time: \d+\.\d s)";
    const std::string word = "World";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases{
        {"plain", {}, {audio, "raw:     world", "cleaned: " + word}},
        // Replayed at full speed, a phrase this short is decoded only after the
        // replay (a trial decode needs 3 s of speech): no progress line.
        {"live", {"--live", "--progress", "--no-vad"},
            {"⚠️ --live always uses the speech detector: --no-vad is ignored",
                "live:    0 из 1 кусков готовы до остановки", audio, "raw:     world", "cleaned: " + word}},
        {"as a dictation", {"--as-dictation"}, {"engine: " + whisper, "text \\(" + whisper + "\\): world"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments{"--transcribe", wav_.string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ToolRunResult run = process_->run(arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "") << "whisper.cpp writes to the log, not to standard error";
        expectLines(run, c.lines);
    }
    EXPECT_THAT(readAll(process_->logFile()), testing::HasSubstr("whisper_init_from_file_with_params"));
}

TEST_F(LocalEnginesRun, ParakeetTranscribesWithItsScriptedWords)
{
    ASSERT_EQ(parakeetDownload_->exitCode, 0);
    useEngine(whisper, "en");
    const ToolRunResult run = process_->run({"--transcribe", wav_.string(), "--engine", parakeet});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    expectLines(run,
        {R"(engine: local\.parakeet\.v3  audio: 1\.\d s  time: \d+\.\d s)", "raw:     hello tiny world",
            "cleaned: Hello tiny world"});
}

TEST_F(LocalEnginesRun, TheSystemRecogniserTakesAFileAsAStream)
{
    useEngine(std::string(EngineID::appleSpeech), "en");
    const ToolRunResult run = process_->run({"--stream", wav_.string()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    const auto lines = run.lines();
    ASSERT_GE(lines.size(), 1u);
    // The small recogniser's words vary with the voice; the form does not.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_TRUE(matches(lines[i], "partial: .*")) << lines[i];
    EXPECT_TRUE(matches(lines.back(), "final:   .+")) << run.out;
}

} // namespace
