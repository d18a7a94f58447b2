// The transcription step with a real cloud client played by a loopback server,
// under the real time limit.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

#include "app/dictation/TranscriptionStep.h"
#include "app/tests/dictation/LogCapture.h"
#include "app/tests/dictation/TranscriptionFakes.h"
#include "core/engine/EngineID.h"
#include "core/http/HTTPSession.h"
#include "core/queries/CoreTexts.h"
#include "core/services/OpenAICompatibleSTT.h"
#include "core/tests/support/LoopbackServer.h"

namespace orvane {
namespace {

using test::nameOf;
using test::openAI;
using test::systemSpeech;

// Makes OpenAI the active engine and the scripted system engine the fallback, with the
// hallucination filter on. The OpenAI engine exists only after pointAt, so each test calls pointAt
// before run.
struct CloudStepTest : testing::Test {
    CloudStepTest()
    {
        settings.recognition.activeEngineID = openAI;
        settings.recognition.fallbackEngine = systemSpeech;
        settings.recognition.hallucinationFilter = true;
        models.engines[systemSpeech] = fallback;
    }

    // Registers a real OpenAICompatibleSTT that sends to the given base URL with model "whisper-1"
    // and a key provider that always returns a fixed test key. The server's replies therefore go
    // through the real HTTP and parsing code.
    void pointAt(const std::string& baseURL)
    {
        APIAccess access = APIAccess::openAI();
        access.baseURL = baseURL;
        models.engines[openAI] = std::make_shared<OpenAICompatibleSTT>(
            openAI, access, "whisper-1", 800, [] { return std::optional<std::string>("test-key"); },
            std::make_shared<const HTTPSession>());
    }

    // Builds a new step for each call and passes an empty limit argument instead of a virtual one.
    // Each engine the step announces is appended to engines.
    TranscriptionStep::Outcome run(std::stop_token stop = {})
    {
        TranscriptionStep step(models, clock, {}, filed.sink());
        AudioClip clip;
        // 32000 samples of a sine at amplitude 0.3, so the clip is not silent.
        for (int i = 0; i < 32000; ++i)
            clip.samples.push_back(static_cast<float>(0.3 * std::sin(i * 0.05)));
        return step.run(
            std::move(clip), settings, std::nullopt, nullptr, std::nullopt,
            [this](const std::string& id) { engines.push_back(id); }, stop);
    }

    test::LoopbackServer server;
    ManualClock clock;
    test::FakeModels models;
    std::shared_ptr<test::ScriptedEngine> fallback = std::make_shared<test::ScriptedEngine>(systemSpeech, true, clock);
    test::FiledReports filed;
    test::LogCapture log;
    AppSettings settings;
    std::vector<std::string> engines;
};

TEST_F(CloudStepTest, CloudAnswerBecomesTheText)
{
    // The reply's text has leading spaces and a trailing space and newline. The expected
    // transcript has none of these, so the step trims the service's text.
    server.reply({200, R"({"text":"  Привет, мир. \n"})", "application/json", {}});
    pointAt(server.baseURL() + "/v1");

    const auto outcome = run();
    const auto* text = std::get_if<TranscriptionStep::Text>(&outcome);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->transcript.text, "Привет, мир.");
    EXPECT_EQ(text->transcript.engineID, openAI);
    EXPECT_EQ(text->warning, std::nullopt);
    // The request goes to the base URL's /v1 followed by /audio/transcriptions.
    EXPECT_EQ(server.lastRequest().path, "/v1/audio/transcriptions");
    EXPECT_EQ(fallback->calls, 0);
}

TEST_F(CloudStepTest, UnreachableServiceFallsBackWithNoConnection)
{
    // Nothing listens on this port, so the connection fails. This is treated as a network failure:
    // the step falls back, gives a no-connection warning, files one once-per-launch report and
    // announces both engines in order.
    pointAt(test::LoopbackServer::closedPortURL() + "/v1");

    const auto outcome = run();
    const auto* text = std::get_if<TranscriptionStep::Text>(&outcome);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->transcript.engineID, systemSpeech);
    EXPECT_EQ(text->warning, nameOf(openAI) + " нет связи — распознала " + nameOf(systemSpeech));
    ASSERT_EQ(filed.entries.size(), 1u);
    EXPECT_EQ(filed.entries[0].policy, ReportPolicy::oncePerLaunch);
    EXPECT_THAT(engines, testing::ElementsAre(openAI, systemSpeech));
}

TEST_F(CloudStepTest, ServerErrorFallsBackNamingTheServicesProblem)
{
    // A 503 counts as the service failing, not as a lost connection. The warning starts with the
    // "did not work" phrase, and the report is kind "error" with policy always.
    server.reply({503, R"({"error":{"message":"overloaded"}})", "application/json", {}});
    pointAt(server.baseURL() + "/v1");

    const auto outcome = run();
    const auto* text = std::get_if<TranscriptionStep::Text>(&outcome);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->transcript.engineID, systemSpeech);
    ASSERT_TRUE(text->warning);
    EXPECT_TRUE(text->warning->starts_with(nameOf(openAI) + " не сработала (")) << *text->warning;
    ASSERT_EQ(filed.entries.size(), 1u);
    EXPECT_EQ(filed.entries[0].kind, "error");
    EXPECT_EQ(filed.entries[0].policy, ReportPolicy::always);
    // The log text keeps the service's own message out.
    EXPECT_EQ(filed.entries[0].message.find("overloaded"), std::string::npos) << filed.entries[0].message;
}

// holdReplies keeps the server from answering, so the step is still waiting on the HTTP call when
// the stop is requested. waitForRequests(1) makes sure the request reached the server first, so
// the cancellation lands during the call and not before it.
TEST_F(CloudStepTest, CancelWhileTheServiceIsAskedEndsAtOnceWithNoFallback)
{
    server.holdReplies();
    pointAt(server.baseURL() + "/v1");
    std::stop_source user;

    auto outcome = std::async(std::launch::async, [&] { return run(user.get_token()); });
    ASSERT_TRUE(server.waitForRequests(1));
    user.request_stop();
    // get() returns while replies are still held, which shows the step ends on the stop without
    // waiting for the HTTP answer. releaseReplies comes afterwards so the server can finish.
    EXPECT_EQ(outcome.get(), TranscriptionStep::Outcome(TranscriptionStep::Cancelled{}));
    server.releaseReplies();
    EXPECT_EQ(fallback->calls, 0);
    EXPECT_THAT(filed.entries, testing::IsEmpty());
}

} // namespace
} // namespace orvane
