/*
 * Tests the "--stream" tool end to end against a fake streaming engine, fed a Russian phrase
 * synthesized once per suite into a temporary folder. Each test builds a fresh harness whose only
 * back-end is the Apple Speech entry, reporting ready and handing out one shared fake engine.
 * run() turns a command line into a tool choice and runs it through runTool. Assertions then read
 * the console lines, the virtual waits, the refresh and log-flush counts, and the requests the
 * engine recorded.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/dictation/AudioFileLoader.h"
#include "app/tests/tools/FakeEngines.h"
#include "app/tests/tools/SpeechFixtures.h"
#include "app/tests/tools/ToolHarness.h"
#include "app/tools/StreamTool.h"
#include "app/tools/ToolRun.h"
#include "core/engine/EngineID.h"
#include "core/queries/CoreTexts.h"
#include "core/services/ModelChoice.h"
#include "core/tests/support/TempFolder.h"

using namespace orvane;
using namespace orvane::CLITools;
using namespace orvane::test;
using testing::Each;
using testing::ElementsAre;
using testing::Le;

namespace {

class StreamTool : public testing::Test {
protected:
    // Synthesis needs espeak-ng and sox and is slow, so the WAV is made once for the whole suite;
    // the tests only read it.
    static void SetUpTestSuite()
    {
        folder_ = new TempFolder;
        wav_ = spokenWav(folder_->path(), "phrase.wav", "привет, это проверка живого текста", "ru");
    }
    static void TearDownTestSuite()
    {
        // The pointer is nulled after the delete so the static never points at a freed folder
        // between suites.
        delete folder_;
        folder_ = nullptr;
    }

    // Everything here is per test, so counters such as refreshes, waits, log flushes and recorded
    // requests start from zero. The dictionary term is added so the first test can check that it
    // is not sent.
    StreamTool()
    {
        apple = std::make_shared<ScriptedBackend>(EngineID::appleSpeech, EngineAvailability::ready());
        engine = std::make_shared<FakeStreamingEngine>(std::string(EngineID::appleSpeech));
        apple->engine = engine;
        h = std::make_unique<ToolHarness>(std::vector<std::shared_ptr<ScriptedBackend>>{apple});
        // Without a loader the harness's context throws a bad-response error for every file, so
        // the real loader is plugged in.
        h->loadAudio = [](const std::filesystem::path& file) { return AudioFileLoading::load(file); };
        h->settings.text.dictionary.addTerm("Orvane");
    }

    void run(const std::string& file)
    {
        // The first element stands for the program path; choose() reads "--stream" and takes the
        // file after it as the tool's value.
        Arguments arguments{"orvane", "--stream", file};
        auto context = h->context();
        ManualMainThreadDispatcher main;
        Reporter reporter([] { return nullptr; }, main);
        ReportAccess reports{reporter, false, "", {}};
        runTool(choose(arguments), arguments, context, reports);
    }

    static TempFolder* folder_;
    static std::filesystem::path wav_;
    std::shared_ptr<ScriptedBackend> apple;
    std::shared_ptr<FakeStreamingEngine> engine;
    std::unique_ptr<ToolHarness> h;
};

TempFolder* StreamTool::folder_ = nullptr;
std::filesystem::path StreamTool::wav_;

} // namespace

TEST_F(StreamTool, SlicesOfATenthOfASecondAndEveryFifthPartialResult)
{
    run(wav_.string());

    const AudioClip clip = AudioFileLoading::load(wav_);
    const auto& slices = *engine->slices;
    // Slices are 1600 samples, a tenth of a second at 16 kHz, and the count rounds up. For
    // example, 19,000 samples give (19000 + 1599) / 1600 = 12 slices: eleven full ones and a last
    // one of 19000 − 17600 = 1400.
    ASSERT_EQ(slices.size(), (clip.samples.size() + 1599) / 1600);
    EXPECT_THAT(std::vector<std::size_t>(slices.begin(), slices.end() - 1), Each(1600u));
    EXPECT_EQ(slices.back(), clip.samples.size() - 1600 * (slices.size() - 1));
    // Twelve slices need more than 11 × 1600 = 17,600 samples, which is 1.1 s at 16 kHz.
    ASSERT_GE(slices.size(), 12u) << "the phrase should last more than 1.1 s";

    std::vector<std::string> expected;
    std::string text;
    // The expected text grows by one word per slice. Only updates 1, 6, 11, … (n % 5 == 1) appear
    // as partial lines, so with 12 slices there are partials for n = 1, 6 and 11.
    for (std::size_t n = 1; n <= slices.size(); ++n) {
        // Appended piece by piece, as the fake engine builds it (see there).
        if (!text.empty())
            text += ' ';
        text.append("слово").append(std::to_string(n));
        if (n % 5 == 1)
            expected.push_back("partial: " + text);
    }
    // The final line is exempt from the every-fifth filter and carries all the words after "Итог:
    // ".
    expected.push_back("final:   Итог: " + text);
    EXPECT_EQ(h->lines(), expected);

    // The refresh's 1.5 s, then 20 ms after every slice.
    ASSERT_EQ(h->waited.size(), slices.size() + 1);
    EXPECT_EQ(h->waited.front(), 1.5);
    EXPECT_THAT(std::vector<double>(h->waited.begin() + 1, h->waited.end()), Each(0.02));
    // The back-end is refreshed once per run, and the log is flushed once at its end.
    EXPECT_EQ(apple->refreshes.load(), 1);
    EXPECT_EQ(h->logFlushes, 1);

    // The dictionary is never sent; the language is what the engine supports of the settings'.
    ASSERT_EQ(engine->asked.size(), 1u);
    EXPECT_TRUE(engine->asked[0].terms.empty());
    // The expected language is computed from the same catalog call on the settings, so the test
    // holds whatever language the settings default to.
    EXPECT_EQ(engine->asked[0].language,
        EngineCatalog::languageSupport(
            EngineID::appleSpeech, ModelChoice::modelForEngine(h->settings, EngineID::appleSpeech))
            .normalized(h->settings.recognition.language));
    EXPECT_TRUE(engine->asked[0].useVAD);
}

TEST_F(StreamTool, FewerThanSixUpdatesShowOnlyTheFirst)
{
    // Five updates leave only n = 1 passing the n % 5 == 1 filter; a sixth update would be the
    // next one shown.
    engine->updatesToPublish = 5;
    run(wav_.string());
    EXPECT_THAT(h->lines(), ElementsAre("partial: слово1", "final:   Итог: слово1 слово2 слово3 слово4 слово5"));
}

TEST_F(StreamTool, NoReadyStreamingEngineOrNoFileIsOneLine)
{
    // A missing file gives the same single line as having no ready engine, and the engine is never
    // started.
    run((folder_->path() / "missing.wav").string());
    EXPECT_THAT(h->lines(), ElementsAre("❌ no streaming engine / file"));
    EXPECT_TRUE(engine->asked.empty());

    // Both "not downloaded" and "ready with a note" count as not ready. Each turn swaps in a
    // harness whose back-end still hands out the same engine, so only the availability keeps the
    // engine from being asked.
    for (auto availability : {EngineAvailability::notDownloaded(), EngineAvailability::readyWithNote("заметка")}) {
        auto notReady = std::make_shared<ScriptedBackend>(EngineID::appleSpeech, availability);
        notReady->engine = engine;
        h = std::make_unique<ToolHarness>(std::vector<std::shared_ptr<ScriptedBackend>>{notReady});
        h->loadAudio = [](const std::filesystem::path& file) { return AudioFileLoading::load(file); };
        run(wav_.string());
        EXPECT_THAT(h->lines(), ElementsAre("❌ no streaming engine / file"));
    }
    EXPECT_TRUE(engine->asked.empty());
}

TEST_F(StreamTool, FailuresToStartOrFinishAreWrittenWithTheirDescription)
{
    // A failure at start produces no partial lines, only "❌ " and the error's user-facing
    // description.
    engine->startFailure = OrvaneError::engineUnavailable("распознаватель");
    run(wav_.string());
    EXPECT_THAT(h->lines(), ElementsAre("❌ " + CoreTexts::errorDescription(OrvaneError::engineUnavailable("распознаватель"))));

    engine->startFailure.reset();
    engine->finishFailure = OrvaneError::emptyTranscript();
    engine->updatesToPublish = 1;
    // The harness is reused, so its output is cleared before the second run.
    h->output.clear();
    run(wav_.string());
    // With one update published before the finish fails, that partial line still appears ahead of
    // the error line.
    EXPECT_THAT(h->lines(), ElementsAre("partial: слово1", "❌ " + CoreTexts::errorDescription(OrvaneError::emptyTranscript())));
}
