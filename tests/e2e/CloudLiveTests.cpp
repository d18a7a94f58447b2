// A long dictation with the OpenAI engine through the application binary:
// with "decode while recording" on for the cloud too, the finished chunks go
// up while the user still speaks, each as a WAV of its own with the text
// before it as the prompt, and after the release only the rest goes; the
// chunks are joined with the system's spelling dictionary at their seams.
// With the cloud switch off the whole take goes up once, after the release.

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "core/engine/EngineID.h"
#include "core/services/ChunkContext.h"
#include "tests/e2e/DictationFixture.h"

namespace orvane::e2e {
namespace {

// What the service hears in the first two chunks: the second begins with an
// ordinary word that the recogniser wrote with a capital.
const std::vector<std::string> firstAnswers = {
    "Вчера вечером я гулял в парке, и вдруг увидел большую",
    "Собаку, которая бежала за мячом.",
};
const std::string joinedStart = "Вчера вечером я гулял в парке, и вдруг увидел большую собаку, которая бежала за мячом.";

class CloudLiveTest : public DictationFixture {
protected:
    static void SetUpTestSuite()
    {
        DictationFixture::SetUpTestSuite();
        if (!folder || longPhrase)
            return;
        longPhrase = Phrase::joined(Phrase::story(), 0.8, folder->path() / "long");
        const std::vector<std::string> twoSentences(Phrase::story().begin(), Phrase::story().begin() + 2);
        twoChunkPhrase = Phrase::joined(twoSentences, 0.8, folder->path() / "two");
    }

    static AppSettings settings(bool inCloud)
    {
        AppSettings settings = OrvaneApp::cloudSettings();
        settings.insertion.method = InsertionMethod::accessibility;
        settings.recognition.decodeWhileRecording = true;
        settings.recognition.decodeWhileRecordingInCloud = inCloud;
        settings.recognition.useVAD = true;
        settings.overlay.showLivePreview = true;
        // A model that takes a prompt (the default one takes keywords instead).
        settings.recognition.engineModels[std::string(EngineID::openAI)] = "gpt-4o-mini-transcribe";
        return settings;
    }

    // Holds F6 through the phrase; the uploads made before the release.
    std::size_t dictate(const Phrase& phrase)
    {
        desktop().key(xF6, true);
        EXPECT_TRUE(recorderListens());
        EXPECT_TRUE(desktop().speak(phrase.wav));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        screenshot("recording");
        const std::size_t before = service.uploads().size();
        desktop().key(xF6, false);
        return before;
    }

    static inline std::optional<Phrase> longPhrase;
    // Longer than one chunk: a take that live decoding would cut.
    static inline std::optional<Phrase> twoChunkPhrase;
};

TEST_F(CloudLiveTest, ChunksGoUpWhileSpeakingAndOnlyTheRestAfterTheRelease)
{
    ASSERT_TRUE(longPhrase) << "espeak-ng or sox failed";
    ASSERT_GE(longPhrase->seconds, 30.0);
    service.expectSeconds(0); // every upload is one chunk, of its own length
    service.answerInTurn(firstAnswers);
    launch(settings(true));

    const std::size_t duringRecording = dictate(*longPhrase);
    EXPECT_TRUE(test::waitUntil(60, [&] { return desktop().focusedText().value_or("").starts_with(joinedStart); }))
        << desktop().focusedText().value_or("(unreadable)");
    screenshot("done");

    const auto uploads = service.uploads();
    EXPECT_GE(duringRecording, 2u) << "finished chunks go up while the user speaks";
    // The session's own account: of the final cut's chunks, how many were
    // ready at the release. Only the others go up after it.
    std::smatch report;
    const std::string log = app->log();
    ASSERT_TRUE(std::regex_search(log, report, std::regex(R"(во время записи: (\d+) из (\d+) кусков)"))) << log;
    const std::size_t ready = std::stoul(report[1]);
    const std::size_t chunks = std::stoul(report[2]);
    EXPECT_GE(ready, 2u);
    EXPECT_GT(chunks, ready) << "the last chunk goes up after the release";
    EXPECT_EQ(uploads.size() - duringRecording, chunks - ready) << "only what is missing goes up after the release";
    for (std::size_t i = 0; i < uploads.size(); ++i) {
        SCOPED_TRACE("upload " + std::to_string(i + 1));
        const auto& upload = uploads[i];
        EXPECT_EQ(upload.problem, "");
        ASSERT_TRUE(upload.wav);
        EXPECT_LT(upload.wav->seconds, 15.5) << "one chunk, not the take";
        EXPECT_EQ(upload.authorization, "Bearer " + std::string(E2EDesktop::apiKey));
        if (i == 0)
            continue;
        // The prompt ends with the punctuated text of the chunk before.
        const std::string previous = i - 1 < firstAnswers.size() ? firstAnswers[i - 1] : sentence;
        const auto tail = ChunkContext::tail(previous);
        ASSERT_TRUE(tail);
        ASSERT_TRUE(upload.prompt);
        EXPECT_TRUE(upload.prompt->ends_with(*tail)) << *upload.prompt;
    }

    const auto record = recordWhere([](const HistoryRecord& r) { return r.rawText.starts_with(joinedStart); });
    ASSERT_TRUE(record) << "no history record holds the joined text";
    EXPECT_EQ(record->engineID, EngineID::openAI);
    EXPECT_TRUE(record->inserted);
    EXPECT_TRUE(audioKept(*record));
}

TEST_F(CloudLiveTest, WithTheCloudSwitchOffTheWholeTakeGoesUpOnceAfterTheRelease)
{
    ASSERT_TRUE(twoChunkPhrase) << "espeak-ng or sox failed";
    ASSERT_GT(twoChunkPhrase->seconds, ChunkContext::maxChunkSeconds);
    service.expectSeconds(twoChunkPhrase->seconds);
    launch(settings(false));

    EXPECT_EQ(dictate(*twoChunkPhrase), 0u) << "nothing goes up while the user speaks";
    EXPECT_TRUE(fieldShows(sentence)) << desktop().focusedText().value_or("(unreadable)");
    expectOneGoodUpload();
}

} // namespace
} // namespace orvane::e2e
