// The cloud clients decoding while recording, against a loopback server that
// plays the service: which chunk goes up when, what each upload holds, and
// what a failed upload does to the session.

#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "core/common/Json.h"
#include "core/engine/RecognizerPrompts.h"
#include "core/engine/EngineID.h"
#include "core/services/ChunkContext.h"
#include "core/services/ElevenLabsSTT.h"
#include "core/services/OpenAICompatibleSTT.h"
#include "core/tests/services/CloudServiceFixture.h"
#include "engines/live/CloudChunkDecoder.h"
#include "engines/tests/live/ScriptedSpeech.h"

namespace orvane {
namespace {

constexpr std::int64_t oneSecond = 16000;

// Three stretches of speech that make three chunks: the first two are
// finished while a recording of 30 s goes on, the third only at the stop.
const std::vector<ChunkPacker::Range> speech = {{oneSecond / 2, 21 * oneSecond / 2},
    {23 * oneSecond / 2, 43 * oneSecond / 2}, {45 * oneSecond / 2, 28 * oneSecond}};

// What the service hears in each upload, in order.
const std::vector<std::string> answers = {
    "Вчера вечером я гулял в парке, и вдруг увидел большую",
    "Собаку, которая бежала за мячом.",
    "Потом мы пошли домой.",
};

struct Client {
    const char* name;
    std::function<std::shared_ptr<TranscriptionEngine>(const APIAccess&, KeyProvider, std::shared_ptr<const HTTPSession>)>
        make;
    APIAccess access;
    std::string path;
    bool sendsPrevious;
};

std::vector<Client> clients()
{
    return {
        {"OpenAI",
            [](const APIAccess& access, KeyProvider key, std::shared_ptr<const HTTPSession> session) {
                return std::make_shared<OpenAICompatibleSTT>(std::string(EngineID::openAI), access,
                    "gpt-4o-mini-transcribe", 800, std::move(key), std::move(session));
            },
            APIAccess::openAI(), "/v1/audio/transcriptions", true},
        {"Groq",
            [](const APIAccess& access, KeyProvider key, std::shared_ptr<const HTTPSession> session) {
                return std::make_shared<OpenAICompatibleSTT>(std::string(EngineID::groq), access,
                    "whisper-large-v3-turbo", 400, std::move(key), std::move(session));
            },
            APIAccess::groq(), "/v1/audio/transcriptions", true},
        {"ElevenLabs",
            [](const APIAccess& access, KeyProvider key, std::shared_ptr<const HTTPSession> session) {
                return std::make_shared<ElevenLabsSTT>("scribe_v2", std::move(key), std::move(session), access);
            },
            APIAccess::elevenLabs(), "/v1/speech-to-text", false},
    };
}

class CloudChunkDecoderTest : public test::CloudServiceFixture {
protected:
    CloudChunkDecoderTest()
    {
        // The n-th upload hears the n-th text; one in `failing` is a server error.
        server.handle([this](const test::ReceivedRequest&) {
            std::lock_guard lock(mutex);
            const std::size_t n = ++uploads;
            if (n == failing)
                return test::CannedReply{500, R"({"error":{"message":"overloaded"}})", "application/json", {}};
            return test::CannedReply{
                200, json::dump(json::Value{{"text", answers.at(n - 1)}, {"language", "russian"}}), "application/json", {}};
        });
        options.language = LanguageSet::russian();
        options.useVAD = true;
    }

    std::unique_ptr<CloudChunkDecoder> decoder(const Client& client)
    {
        CloudChunkDecoder::Services services;
        detector.speech = speech;
        services.speechTracking = detector.tracking();
        services.assemble = [](const std::vector<std::string>& texts, const std::string& engineID,
                                const TranscriptionOptions&, const std::optional<std::string>& language, double) {
            std::string joined;
            for (const auto& text : texts)
                joined += (joined.empty() ? "" : " | ") + text;
            return Transcript{joined, engineID, language, 0, std::nullopt};
        };
        return std::make_unique<CloudChunkDecoder>(
            client.make(pointedAtServer(client.access), key(), session), std::move(services));
    }

    // A 30 s recording fed as it arrives, in tenths of a second, each check run.
    static std::vector<float> feed(LiveChunkedTranscription& live)
    {
        std::vector<float> recording;
        for (int i = 0; i < 30 * 10; ++i) {
            const std::vector<float> block(static_cast<std::size_t>(oneSecond / 10), 0.25f * ((i % 2) ? 1.0f : -1.0f));
            recording.insert(recording.end(), block.begin(), block.end());
            live.feed(block);
            dynamic_cast<ChunkedLiveSession&>(live).waitForChecks();
        }
        return recording;
    }

    std::mutex mutex;
    std::size_t uploads = 0;
    std::size_t failing = 0;
    TranscriptionOptions options;
    test::ScriptedSpeech detector;
};

TEST_F(CloudChunkDecoderTest, FinishedChunksGoUpDuringTheRecordingAndOnlyTheTailAfterTheStop)
{
    for (const Client& client : clients()) {
        SCOPED_TRACE(client.name);
        const std::size_t before = server.requestCount();
        auto engine = decoder(client);
        EXPECT_FALSE(engine->decodesOnTrial());
        auto live = engine->startLive(options);
        std::vector<std::string> progress;
        live->setOnProgress([&](const LiveProgress& p) { progress.push_back(p.text); });

        const auto recording = feed(*live);
        // Two chunks were finished while recording; the growing third is not
        // tried: every try would be an upload.
        EXPECT_EQ(server.requestCount() - before, 2u);
        EXPECT_EQ(progress, (std::vector<std::string>{answers[0], answers[0] + " Собаку, которая бежала за мячом."}));

        const Transcript transcript = live->finish(std::span<const float>(recording), {});
        EXPECT_EQ(transcript.text, answers[0] + " | " + answers[1] + " | " + answers[2]);
        EXPECT_EQ(transcript.engineID, engine->id());
        EXPECT_EQ(live->report(), "2 из 3 кусков готовы до остановки");

        const auto requests = server.requests();
        ASSERT_EQ(requests.size() - before, 3u) << "the stop sends only the missing chunk";
        const std::vector<double> seconds = {10.0, 10.0, 5.5};
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i + 1);
            const auto& request = requests[before + i];
            EXPECT_EQ(request.path, client.path);
            // Each upload is a WAV of one chunk: its speech and the packer's pads.
            const auto file = std::find_if(
                request.parts.begin(), request.parts.end(), [](const auto& part) { return part.name == "file"; });
            ASSERT_NE(file, request.parts.end());
            const double length = (static_cast<double>(file->data.size()) - 44) / 2 / 16000;
            EXPECT_GE(length, seconds[i]);
            EXPECT_LE(length, seconds[i] + 0.5);
            // The OpenAI-style clients end the prompt with the last committed
            // text; ElevenLabs sends none.
            const auto prompts = request.partValues("prompt");
            if (!client.sendsPrevious) {
                EXPECT_TRUE(prompts.empty());
                continue;
            }
            const std::optional<std::string> expected
                = i == 0 ? PromptBuilder::punctuationExample(options.language) : ChunkContext::tail(answers[i - 1]);
            ASSERT_TRUE(expected);
            EXPECT_EQ(prompts, std::vector<std::string>{*expected});
        }
        std::lock_guard lock(mutex);
        uploads = 0;
    }
}

// A failed upload during the recording stops the session's uploads; the stop
// throws it instead of sending the rest, and the caller falls back as after
// any failed recognition.
TEST_F(CloudChunkDecoderTest, AChunkThatFailsDuringTheRecordingFailsTheSessionAtTheStop)
{
    for (const std::size_t failed : {1u, 2u}) {
        SCOPED_TRACE(failed);
        const std::size_t before = server.requestCount();
        {
            std::lock_guard lock(mutex);
            uploads = 0;
            failing = failed;
        }
        auto engine = decoder(clients().front());
        auto live = engine->startLive(options);
        const auto recording = feed(*live);
        EXPECT_EQ(server.requestCount() - before, failed) << "no upload after the failed one";
        try {
            live->finish(std::span<const float>(recording), {});
            ADD_FAILURE() << "the session finished";
        } catch (const OrvaneError& error) {
            EXPECT_EQ(error, OrvaneError::server("OpenAI", 500, "overloaded"));
        }
        EXPECT_EQ(server.requestCount() - before, failed);
    }
}

TEST_F(CloudChunkDecoderTest, WholeClipsGoToTheClientUnchanged)
{
    for (const Client& client : clients()) {
        SCOPED_TRACE(client.name);
        {
            std::lock_guard lock(mutex);
            uploads = 2;
        }
        auto engine = decoder(client);
        const Transcript transcript = engine->transcribe(clip(), options, {});
        EXPECT_EQ(transcript.text, answers[2]);
        const auto bare = client.make(pointedAtServer(client.access), key(), session);
        EXPECT_EQ(engine->id(), bare->id());
        EXPECT_EQ(engine->displayName(), bare->displayName());
        EXPECT_FALSE(engine->isLocal());
        const auto request = server.lastRequest();
        const auto file = std::find_if(
            request.parts.begin(), request.parts.end(), [](const auto& part) { return part.name == "file"; });
        ASSERT_NE(file, request.parts.end());
        EXPECT_EQ(file->data, wav());
    }
}

} // namespace
} // namespace orvane
