// One dictation per main outcome through the real recognition step over a
// cloud engine played by a loopback server, the real text steps and the real
// history store in a temporary folder; only the desktop is faked.

#include <gtest/gtest.h>

#include "app/dictation/RoadSteps.h"
#include "app/tests/dictation/RoadFixture.h"
#include "app/tests/dictation/TranscriptionFakes.h"
#include "core/http/HTTPSession.h"
#include "core/services/OpenAICompatibleSTT.h"
#include "core/tests/support/FakeLLMProvider.h"
#include "core/tests/support/LoopbackServer.h"

namespace orvane {
namespace {

using test::CannedReply;
using test::LoopbackServer;

// Wires a dictation from start to stored history: the cloud speech client is pointed at the
// loopback server, the transcription and text steps are the real ones, and reports go into filed
// so tests can read them.
class EndToEndTest : public test::RoadTest {
protected:
    EndToEndTest()
    {
        APIAccess access = APIAccess::openAI();
        access.baseURL = server.baseURL() + "/v1";
        // The key provider always answers "test-key", so the request is sent without a stored
        // secret.
        models.engines["cloud.openai"] = std::make_shared<OpenAICompatibleSTT>(
            "cloud.openai", access, "whisper-1", 800, [] { return std::optional<std::string>("test-key"); },
            std::make_shared<const HTTPSession>());
        host.stored.recognition.activeEngineID = "cloud.openai";
        // With no fallback engine named, the recognition result comes only from the loopback
        // server.
        host.stored.recognition.fallbackEngine = "";
        host.stored.recognition.cloudTimeoutSeconds = 10;
        host.stored.text.learnFromCorrections = false;
        controller->setTranscriber(RoadSteps::transcriber(std::make_shared<TranscriptionStep>(
            models, SystemClock::shared(), TranscriptionStep::TimeLimit{}, filed.sink())));
        ModeProcessing::Services services;
        // Only the provider id "fake" counts as ready; for every id the same fake LLM is returned.
        services.readiness = [](std::string_view id) { return LLMReadiness{id == "fake", ""}; };
        services.provider = [this](std::string_view) -> std::shared_ptr<const LLMProvider> { return llm; };
        services.reports = filed.sink();
        controller->setTextProcessor(RoadSteps::textProcessor(services));
    }
    void replyText(const std::string& text)
    {
        // The text is placed into the JSON as it stands, so it must hold no quotes or backslashes.
        server.reply({200, R"({"text":")" + text + R"("})", "application/json", {}});
    }

    LoopbackServer server;
    test::FakeModels models;
    test::FiledReports filed;
    // Its fixed answer is what a rewrite mode produces, whatever it is sent.
    std::shared_ptr<test::FakeLLMProvider> llm = test::FakeLLMProvider::answering("Добрый день! Как ваши дела?");
};

TEST_F(EndToEndTest, SpeechIsRecognisedCleanedInsertedAndStored)
{
    host.stored.modes.activeID = addMode("Чисто").id;
    replyText("ну привет как дела");
    dictate(1.5);
    // Exactly one upload is made, to the OpenAI-style transcription path under /v1.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.lastRequest().path, "/v1/audio/transcriptions");
    ASSERT_EQ(inserter->calls.size(), 1u);
    const std::string inserted = inserter->calls[0].text;
    EXPECT_FALSE(inserted.empty());
    const auto all = records();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].finalText, inserted);
    EXPECT_EQ(all[0].engineID, "cloud.openai");
    EXPECT_TRUE(all[0].inserted);
    EXPECT_TRUE(std::filesystem::exists(host.folder / *all[0].audioFile));
    EXPECT_TRUE(log.contains("Готово · движок cloud.openai · 0.00 с · ИИ: false · вставлено: true"));
    // On success the pill ends hidden; its message is printed if it does not.
    EXPECT_EQ(overlay.model().phase(), Phase::hidden) << overlay.model().message();
}

TEST_F(EndToEndTest, ARewriteModeKeepsBothTexts)
{
    Mode& letter = addMode("Письмо", Mode::Kind::rewrite);
    letter.llmProviderID = "fake";
    host.stored.modes.activeID = letter.id;
    replyText("добрый день как ваши дела");
    dictate(1.5);
    ASSERT_EQ(inserter->calls.size(), 1u);
    const HistoryRecord r = records().at(0);
    EXPECT_EQ(inserter->calls[0].text, r.finalText);
    EXPECT_NE(r.rawText, r.finalText);
    // The raw text is the server's transcript, while the final text is the fake LLM's answer.
    EXPECT_EQ(r.finalText, "Добрый день! Как ваши дела?");
    EXPECT_TRUE(controller->lastUsedAI());
    EXPECT_EQ(r.modeName, "Письмо");
}

TEST_F(EndToEndTest, AServerFailureOffersRetryWhichInsertsOnceTheServerAnswers)
{
    // A 500 reply fails recognition; the record is still stored, with empty final text and a
    // warning, and becomes the last failed record.
    server.reply({500, R"({"error":{"message":"overloaded"}})", "application/json", {}});
    dictate(1.5);
    EXPECT_TRUE(inserter->calls.empty());
    EXPECT_EQ(overlay.model().phase(), Phase::error);
    EXPECT_TRUE(overlay.model().canRetry());
    HistoryRecord r = records().at(0);
    EXPECT_EQ(r.finalText, "");
    EXPECT_TRUE(r.warning);
    EXPECT_EQ(controller->lastFailedRecordID(), r.id);

    replyText("теперь получилось");
    // Retry reuses the stored audio and the same record, so there is still one record and a second
    // request.
    overlay.model().onRetry()();
    settle();
    ASSERT_EQ(inserter->calls.size(), 1u);
    const auto all = records();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].id, r.id);
    EXPECT_FALSE(all[0].finalText.empty());
    EXPECT_TRUE(all[0].inserted);
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(EndToEndTest, AHallucinationIsRejectedAndStoredWithItsAudio)
{
    // This phrase is rejected as a hallucination: nothing is inserted, yet the raw text and audio
    // are kept with a warning.
    replyText("Продолжение следует...");
    dictate(1.5);
    EXPECT_TRUE(inserter->calls.empty());
    EXPECT_EQ(overlay.model().message().rfind("Ничего не вставлено: ", 0), 0u) << overlay.model().message();
    const HistoryRecord r = records().at(0);
    EXPECT_EQ(r.rawText, "Продолжение следует...");
    EXPECT_EQ(r.warning->rfind("Отброшено: ", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(host.folder / *r.audioFile));
}

TEST_F(EndToEndTest, TextThatCouldNotBeInsertedWaitsAndKeepsItsAudio)
{
    // Even with audio retention of zero days, the audio stays while its text waits to be inserted.
    host.stored.history.audioRetentionDays = 0;
    replyText("проверка связи");
    // Insertion reports that focus moved, so the text is kept as pending, linked to its record.
    inserter->outcomes = {InsertionOutcome::focusMoved("Ты переключился в другое приложение")};
    dictate(1.5);
    ASSERT_TRUE(controller->pending().current());
    const HistoryRecord r = records().at(0);
    EXPECT_EQ(controller->pending().current()->text, r.finalText);
    EXPECT_EQ(controller->pending().current()->recordID, r.id);
    EXPECT_FALSE(r.inserted);
    EXPECT_TRUE(std::filesystem::exists(host.folder / *r.audioFile));
}

} // namespace
} // namespace orvane
