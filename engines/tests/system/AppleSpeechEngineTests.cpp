/*
 * Tests the Linux built-in speech engine: locale choice and model lookup in SystemSpeechModels,
 * one-shot transcription through AppleSpeechEngine, live sessions through AppleStreamingSession,
 * and real pocketsphinx recognition on espeak-ng speech. Most tests inject FakeRecognizer through
 * a factory. The test and the recogniser share a Shared block: the test scripts hypotheses, holds
 * buffers or makes processing fail, and then reads back the locale, the sample count and the
 * processed count. Streaming tests follow the order feed, then finish or cancel, then drain the
 * update stream.
 */
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include <gtest/gtest.h>

#include "core/common/OrvaneError.h"
#include "core/tests/support/TempFolder.h"
#include "engines/system/AppleSpeechEngine.h"
#include "engines/system/AppleStreamingSession.h"
#include "engines/system/PocketsphinxRecognizer.h"
#include "engines/system/SystemSpeechModels.h"
#include "engines/tests/common/SpokenClip.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// A recogniser the test scripts: after each processed buffer it reports the
// next hypothesis and speech state of its script; it can hold a buffer until
// released, and fail.
class FakeRecognizer final : public IncrementalRecognizer {
public:
    // State shared between the test thread and the thread that calls process; `changed` is
    // notified whenever entered or processed rises, so a test can wait for either.
    struct Shared {
        std::mutex mutex;
        std::condition_variable_any changed;
        // While true, process blocks after counting its entry, so a test can stall the worker and
        // pile up buffers behind it.
        bool holding = false;
        // processed counts buffers that got past the hold and the failure check; entered also
        // counts calls still held.
        std::size_t processed = 0;
        std::size_t entered = 0;
        std::size_t samples = 0;
        // Entry i applies after the i-th processed buffer; past the end of the script, the
        // hypothesis and speech state stay as they were.
        std::vector<std::pair<std::string, bool>> script; // hypothesis, in speech
        // end uses this only when the script produced no hypothesis.
        std::string finalText;
        bool fails = false;
        std::string locale;
    };

    explicit FakeRecognizer(std::shared_ptr<Shared> shared)
        : shared_(std::move(shared))
    {
    }

    // Clears the hypothesis so each run starts empty; speech_ is not reset.
    void start() override { current_.clear(); }
    void process(std::span<const float> samples) override
    {
        std::unique_lock lock(shared_->mutex);
        // The entry is counted and notified before waiting, so a test waiting for entered >= 1
        // knows the worker is inside process, blocked on the hold.
        ++shared_->entered;
        shared_->changed.notify_all();
        shared_->changed.wait(lock, [&] { return !shared_->holding; });
        // The failure comes after the hold and before counting, so a failing buffer never adds to
        // processed or samples.
        if (shared_->fails)
            throw std::runtime_error("decoder broke");
        shared_->samples += samples.size();
        // Post-increment: i is this buffer's zero-based index into the script.
        const auto i = shared_->processed++;
        shared_->changed.notify_all();
        if (i < shared_->script.size()) {
            current_ = shared_->script[i].first;
            speech_ = shared_->script[i].second;
        }
    }
    bool inSpeech() const override { return speech_; }
    std::string hypothesis() override { return current_; }
    // The first engine test has no script, so the final text becomes " привет мир ", which the
    // engine trims.
    void end() override
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->finalText.empty() && current_.empty())
            current_ = shared_->finalText;
    }

private:
    std::shared_ptr<Shared> shared_;
    std::string current_;
    bool speech_ = false;
};

// Every recogniser made shares one block, and the factory records the locale it was asked for, so
// a test can check the locale after transcribe.
RecognizerFactory fakeFactory(std::shared_ptr<FakeRecognizer::Shared> shared)
{
    return [shared](const std::string& locale) {
        shared->locale = locale;
        return std::make_unique<FakeRecognizer>(shared);
    };
}

TEST(SystemSpeechModels, LocaleOfTheFirstLanguageWithRussianAsFallBack)
{
    struct Case {
        std::vector<std::string> codes;
        const char* locale;
    };
    // Cases: no codes falls back to ru_RU; the first known code wins (en over ru); pt maps to
    // pt_BR; a code not in the table, or a path-like code, falls back to ru_RU.
    const Case cases[] = {
        {{}, "ru_RU"},
        {{"en", "ru"}, "en_US"},
        {{"pt"}, "pt_BR"},
        {{"zh"}, "zh_CN"},
        {{"ko"}, "ru_RU"},
        {{"../etc"}, "ru_RU"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppleSpeechEngine::locale(LanguageSet(c.codes)), c.locale);
    EXPECT_EQ(SystemSpeechModels::locales().size(), 12u);
    EXPECT_EQ(SystemSpeechModels::languageCode("ru_RU"), "ru");
    EXPECT_EQ(SystemSpeechModels::folderName("en_US"), "en-us");
}

TEST(SystemSpeechModels, AModelCountsOnlyWhenComplete)
{
    test::TempFolder temp;
    const fs::path folder = temp / "ru-ru";
    // Layout checked: <root>/ru-ru holds an acoustic folder ru-ru containing mdef, plus
    // ru-ru.lm.bin and ru-ru.dic.
    fs::create_directories(folder / "ru-ru");
    EXPECT_EQ(SystemSpeechModels::find("ru_RU", {temp.path()}), std::nullopt);
    std::ofstream(folder / "ru-ru/mdef") << "mdef";
    std::ofstream(folder / "ru-ru.lm.bin") << "lm";
    // The acoustic folder and language model alone are not enough; lookup needs the dictionary
    // too.
    EXPECT_EQ(SystemSpeechModels::find("ru_RU", {temp.path()}), std::nullopt); // no dictionary
    std::ofstream(folder / "ru-ru.dic") << "привет p r i v e t";
    const auto model = SystemSpeechModels::find("ru_RU", {temp.path()});
    ASSERT_TRUE(model.has_value());
    EXPECT_EQ(model->dictionary, folder / "ru-ru.dic");
    // Only locales of the table are looked up.
    fs::create_directories(temp / "xx-xx");
    EXPECT_EQ(SystemSpeechModels::find("xx_XX", {temp.path()}), std::nullopt);
    // A locale with path components is refused even when it names an existing folder.
    EXPECT_EQ(SystemSpeechModels::find("../ru-ru", {temp.path()}), std::nullopt);
    // The hint leads to a model that works rather than to a folder to fill by hand.
    EXPECT_EQ(SystemSpeechModels::installHint("ru_RU"),
        "Встроенный движок Linux понимает только английский — для этого языка скачай Whisper или Parakeet.");
    EXPECT_EQ(SystemSpeechModels::installHint("en_US"),
        "Модель pocketsphinx для английского не установлена: её ставит пакет pocketsphinx-en-us.");
}

// With no language chosen, the locale is ru_RU; the text comes back trimmed, and detectedLanguage
// is the locale's language code.
TEST(AppleSpeechEngine, RecognisesWithTheChosenLocaleAndReportsItsLanguage)
{
    auto shared = std::make_shared<FakeRecognizer::Shared>();
    shared->finalText = " привет мир ";
    AppleSpeechEngine engine(fakeFactory(shared));
    EXPECT_EQ(engine.id(), "apple.speech");
    EXPECT_EQ(engine.displayName(), "Linux (встроенный)");
    const AudioClip clip{std::vector<float>(16000, 0.1f), 16000};
    const auto transcript = engine.transcribe(clip, {}, {});
    EXPECT_EQ(shared->locale, "ru_RU");
    EXPECT_EQ(transcript.text, "привет мир");
    EXPECT_EQ(transcript.detectedLanguage, "ru");
    EXPECT_EQ(transcript.engineID, "apple.speech");
    EXPECT_EQ(transcript.note, std::nullopt);

    TranscriptionOptions english;
    english.language = LanguageSet({"en", "ru"});
    EXPECT_EQ(engine.transcribe(clip, english, {}).detectedLanguage, "en");
    EXPECT_EQ(shared->locale, "en_US");
}

// One second of a 44.1 kHz tone should reach the recogniser as about 16000 samples after
// resampling; 16 samples of tolerance is 0.1 %.
TEST(AppleSpeechEngine, AClipAtAnotherRateIsResampledNotPlayedAtTheWrongSpeed)
{
    auto shared = std::make_shared<FakeRecognizer::Shared>();
    shared->finalText = "text";
    AppleSpeechEngine engine(fakeFactory(shared));
    std::vector<float> tone(44100);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.3f * static_cast<float>(std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / 44100.0));
    engine.transcribe(AudioClip{tone, 44100}, {}, {});
    EXPECT_NEAR(static_cast<double>(shared->samples), 16000.0, 16.0);

    // Zero, negative, NaN and implausibly high rates are each rejected with the same badResponse
    // error.
    for (double rate : {0.0, -16000.0, std::nan(""), 1e9}) {
        try {
            engine.transcribe(AudioClip{tone, rate}, {}, {});
            ADD_FAILURE() << rate;
        } catch (const OrvaneError& error) {
            EXPECT_EQ(error, OrvaneError::badResponse("формат звука")) << rate;
        }
    }
}

TEST(AppleSpeechEngine, FailuresAreErrorsNeverAnEmptySuccess)
{
    auto shared = std::make_shared<FakeRecognizer::Shared>();
    AppleSpeechEngine engine(fakeFactory(shared));
    const AudioClip clip{std::vector<float>(8000, 0.1f), 16000};
    // The script is empty and there is no final text, so the hypothesis stays empty and
    // transcription throws.
    EXPECT_THROW(engine.transcribe(clip, {}, {}), OrvaneError); // nothing recognised
    // An empty clip, if it throws, must be an emptyTranscript error.
    try {
        engine.transcribe(AudioClip{{}, 16000}, {}, {});
    } catch (const OrvaneError& error) {
        EXPECT_EQ(error.kind(), OrvaneError::Case::emptyTranscript);
    }
    // The recogniser's runtime_error message is carried inside the engineUnavailable text.
    shared->fails = true;
    try {
        engine.transcribe(clip, {}, {});
        ADD_FAILURE();
    } catch (const OrvaneError& error) {
        EXPECT_EQ(error, OrvaneError::engineUnavailable("Распознавание Linux не сработало (decoder broke)."));
    }
    // A factory that throws modelNotInstalled passes through unchanged; the default locale ru_RU
    // appears in the message, and startStreaming fails too.
    AppleSpeechEngine missing([](const std::string& locale) -> std::unique_ptr<IncrementalRecognizer> {
        throw OrvaneError::modelNotInstalled("Linux — " + locale);
    });
    try {
        missing.transcribe(clip, {}, {});
        ADD_FAILURE();
    } catch (const OrvaneError& error) {
        EXPECT_EQ(error, OrvaneError::modelNotInstalled("Linux — ru_RU"));
    }
    EXPECT_THROW(missing.startStreaming({}, {}), OrvaneError);
}

class StreamingTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeRecognizer::Shared> shared = std::make_shared<FakeRecognizer::Shared>();
    // 1600 samples is 0.1 s at 16 kHz.
    std::vector<float> buffer = std::vector<float>(1600, 0.1f);

    std::unique_ptr<AppleStreamingSession> start()
    {
        // The session is built straight from a recogniser, with no factory or locale step.
        return std::make_unique<AppleStreamingSession>(std::make_unique<FakeRecognizer>(shared), "apple.speech");
    }
    void waitProcessed(std::size_t count)
    {
        std::unique_lock lock(shared->mutex);
        shared->changed.wait(lock, [&] { return shared->processed >= count; });
    }
};

// Trace: buffer 1 gives volatile "hello"; buffer 2 gives "hello world"; buffer 3 leaves speech, so
// "hello world" settles and volatile empties; buffer 4 gives "again"; finish settles everything as
// "hello world again", making five updates.
TEST_F(StreamingTest, VolatileTextSettlesWhenTheUtteranceEnds)
{
    shared->script = {{"hello", true}, {"hello world", true}, {"hello world", false}, {"again", true}};
    auto session = start();
    for (int i = 0; i < 4; ++i)
        session->feed(buffer);
    const auto transcript = session->finish({});
    EXPECT_EQ(transcript.text, "hello world again");
    EXPECT_EQ(transcript.engineID, "apple.speech");
    std::vector<PartialTranscript> updates;
    while (auto update = session->updates().next({}))
        updates.push_back(*update);
    ASSERT_EQ(updates.size(), 5u);
    EXPECT_EQ(updates[0].volatileText, "hello");
    EXPECT_EQ(updates[1].volatileText, "hello world");
    EXPECT_EQ(updates[2].settled, "hello world");
    EXPECT_EQ(updates[2].volatileText, "");
    EXPECT_EQ(updates[3].volatileText, "again");
    EXPECT_EQ(updates[4].settled, "hello world again");
}

// Twenty buffers each bring a new hypothesis, but a reader draining only after finish gets the
// eight newest, the last being the settled final "word19".
TEST_F(StreamingTest, ASlowReaderSeesOnlyTheEightNewestUpdates)
{
    for (int i = 0; i < 20; ++i)
        shared->script.emplace_back("word" + std::to_string(i), true);
    auto session = start();
    for (int i = 0; i < 20; ++i)
        session->feed(buffer);
    session->finish({});
    std::vector<PartialTranscript> updates;
    while (auto update = session->updates().next({}))
        updates.push_back(*update);
    ASSERT_EQ(updates.size(), 8u);
    EXPECT_EQ(updates.back().settled, "word19");
}

TEST_F(StreamingTest, AFullQueueDropsTheOldestAudioAndTheLossIsReported)
{
    shared->script = {{"lost", true}};
    shared->holding = true;
    auto session = start();
    session->feed(buffer);
    {
        std::unique_lock lock(shared->mutex);
        // Waiting until the first buffer is inside process ensures it has left the queue before
        // the 70 more are fed.
        shared->changed.wait(lock, [&] { return shared->entered >= 1; });
    }
    // The worker holds the first buffer; 70 more wait, of which 64 are kept.
    for (int i = 0; i < 70; ++i)
        session->feed(buffer);
    {
        std::lock_guard lock(shared->mutex);
        shared->holding = false;
    }
    // The notify comes after holding is cleared, so the blocked process rechecks its predicate and
    // proceeds.
    shared->changed.notify_all();
    try {
        session->finish({});
        ADD_FAILURE() << "lost audio passed for a complete text";
    } catch (const OrvaneError& error) {
        EXPECT_EQ(error, OrvaneError::engineUnavailable("Живой текст пропустил часть звука"));
    }
    // The held buffer plus the kept ones were processed; the dropped buffers never reached the
    // recogniser.
    EXPECT_EQ(shared->processed, 1u + AppleStreamingSession::keptBuffers);
}

TEST_F(StreamingTest, CancelEndsTheUpdatesAtOnceWithoutWaitingForTheRecogniser)
{
    shared->script = {{"one", true}, {"two", true}};
    auto session = start();
    session->feed(buffer);
    // The second buffer is fed only after the first is processed, so the held worker blocks on
    // exactly the second.
    waitProcessed(1);
    shared->holding = true;
    session->feed(buffer);
    session->cancel();
    std::vector<PartialTranscript> updates;
    while (auto update = session->updates().next({}))
        updates.push_back(*update);
    // Cancel closes the update stream at once, so at most the "one" update is there, even though
    // the worker is still blocked.
    EXPECT_LE(updates.size(), 1u);
    session->feed(buffer); // ignored
    {
        std::lock_guard lock(shared->mutex);
        shared->holding = false;
    }
    shared->changed.notify_all();
    // The worker is released so it can leave process; finish after cancel is still an error.
    EXPECT_THROW(session->finish({}), OrvaneError);
}

TEST_F(StreamingTest, NothingHeardIsAnEmptyTranscriptAndFailuresAreErrors)
{
    auto session = start();
    session->feed({}); // nothing
    try {
        session->finish({});
        ADD_FAILURE();
    } catch (const OrvaneError& error) {
        EXPECT_EQ(error.kind(), OrvaneError::Case::emptyTranscript);
    }
    // An empty buffer never reaches the recogniser.
    EXPECT_EQ(shared->processed, 0u);

    // Set before the second session feeds, so its one buffer fails; the session reports the same
    // message as one-shot transcription.
    shared->fails = true;
    auto failing = start();
    failing->feed(buffer);
    try {
        failing->finish({});
        ADD_FAILURE();
    } catch (const OrvaneError& error) {
        EXPECT_EQ(error, OrvaneError::engineUnavailable("Распознавание Linux не сработало (decoder broke)."));
    }
}

TEST(Pocketsphinx, RecognisesAnEnglishPhraseWithTheInstalledModel)
{
    test::TempFolder temp;
    auto samples = test::spokenClip(temp.path(), "hello world. the weather is nice today.");
    ASSERT_GT(samples.size(), 16000u) << "espeak-ng or sox failed";
    // Silence is added around the speech: 0.5 s before and 1 s after.
    samples.insert(samples.begin(), 8000, 0.0f);
    samples.insert(samples.end(), 16000, 0.0f);
    AppleSpeechEngine engine;
    TranscriptionOptions english;
    english.language = LanguageSet::english();
    const auto transcript = engine.transcribe(AudioClip{samples, 16000}, english, {});
    EXPECT_NE(transcript.text.find("hello"), std::string::npos) << transcript.text;
    EXPECT_NE(transcript.text.find("world"), std::string::npos) << transcript.text;
    EXPECT_EQ(transcript.detectedLanguage, "en");

    auto session = engine.startStreaming(english, {});
    // The audio is fed in 0.1 s pieces; the last piece may be shorter.
    for (std::size_t at = 0; at < samples.size(); at += 1600)
        session->feed(std::span<const float>(samples).subspan(at, std::min<std::size_t>(1600, samples.size() - at)));
    const auto live = session->finish({});
    EXPECT_NE(live.text.find("hello"), std::string::npos) << live.text;
    EXPECT_NE(live.text.find("world"), std::string::npos) << live.text;
}

TEST(Pocketsphinx, ALanguageWithoutAnInstalledModelIsNotInstalled)
{
    AppleSpeechEngine engine;
    TranscriptionOptions japanese;
    japanese.language = LanguageSet({"ja"});
    // Skipped when a Japanese model is installed, since the test needs that model to be absent.
    if (SystemSpeechModels::find("ja_JP"))
        GTEST_SKIP() << "a Japanese model is installed here";
    try {
        engine.transcribe(AudioClip{std::vector<float>(16000, 0.0f), 16000}, japanese, {});
        ADD_FAILURE();
    } catch (const OrvaneError& error) {
        EXPECT_EQ(error, OrvaneError::modelNotInstalled("Linux — ja_JP"));
    }
}

} // namespace
} // namespace orvane
