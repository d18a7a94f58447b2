/*
 * Drives ElevenLabsSTT against the loopback server from CloudServiceFixture and checks the
 * multipart upload it sends. The checks cover the part names and order, the file part, the
 * xi-api-key header in place of Authorization, the language rule, and how the JSON reply and HTTP
 * failures become a Transcript or an OrvaneError.
 */
#include <gtest/gtest.h>

#include "core/services/ElevenLabsSTT.h"
#include "core/tests/services/CloudServiceFixture.h"

using namespace orvane;

namespace {

using Strings = std::vector<std::string>;

class ElevenLabsSTTTest : public test::CloudServiceFixture {
protected:
    ElevenLabsSTT client()
    {
        return ElevenLabsSTT("scribe_v2", key(), session, pointedAtServer(APIAccess::elevenLabs()));
    }
};

} // namespace

TEST_F(ElevenLabsSTTTest, UploadsModelFileAndLanguageAndReadsTheText)
{
    server.reply({200, R"({"text":"\n Hello there. ","language_code":"eng"})", "application/json", {}});
    ElevenLabsSTT stt = client();

    const Transcript t
        = stt.transcribe(clip(), TranscriptionOptions{LanguageSet::english(), {"C++", "Orvane"}, true}, {});

    const auto r = server.lastRequest();
    EXPECT_EQ(r.path, "/v1/speech-to-text");
    EXPECT_EQ(r.header("xi-api-key"), "test-key-123");
    EXPECT_EQ(r.headerCount("Authorization"), 0u);
    // The parts always come in this order: model_id, file, tag_audio_events. A language_code part
    // is added last only when a single language is chosen.
    EXPECT_EQ(r.partNames(), (Strings{"model_id", "file", "tag_audio_events", "language_code"}));
    EXPECT_EQ(r.partValues("model_id"), Strings{"scribe_v2"});
    EXPECT_EQ(r.parts[1].filename, "audio.wav");
    EXPECT_EQ(r.parts[1].contentType, "audio/wav");
    EXPECT_EQ(r.parts[1].data, wav());
    // tag_audio_events is sent as "false" even though the third option field is true in this call.
    EXPECT_EQ(r.partValues("tag_audio_events"), Strings{"false"});
    EXPECT_EQ(r.partValues("language_code"), Strings{"en"});
    // The returned text is trimmed of surrounding whitespace. The detected language is passed
    // through as returned ("eng"), even though "en" was sent.
    EXPECT_EQ(t.text, "Hello there.");
    EXPECT_EQ(t.engineID, "cloud.elevenlabs");
    EXPECT_EQ(t.detectedLanguage, "eng");
}

TEST_F(ElevenLabsSTTTest, SeveralLanguagesSendNoLanguageCodeAndTermsNeverTravel)
{
    ElevenLabsSTT stt = client();
    // Both ru+en and automatic leave out language_code. The key term must appear neither in the
    // query nor in any part, so this client never sends terms.
    for (const LanguageSet& language : {LanguageSet::russianEnglish(), LanguageSet::automatic()}) {
        server.reply({200, R"({"text":"x"})", "application/json", {}});
        const Transcript t = stt.transcribe(clip(), TranscriptionOptions{language, {"SecretTerm"}, false}, {});
        EXPECT_EQ(t.detectedLanguage, std::nullopt);
        const auto r = server.lastRequest();
        EXPECT_EQ(r.partNames(), (Strings{"model_id", "file", "tag_audio_events"}));
        EXPECT_EQ(r.target.find("SecretTerm"), std::string::npos);
        for (const auto& part : r.parts)
            EXPECT_EQ(part.data.find("SecretTerm"), std::string::npos);
    }
}

TEST_F(ElevenLabsSTTTest, FailuresAndMissingText)
{
    ElevenLabsSTT stt = client();
    // A reply without a text field is a bad response, even when a language is present.
    server.reply({200, R"({"language_code":"en"})", "application/json", {}});
    EXPECT_EQ(failure([&] { stt.transcribe(clip(), TranscriptionOptions{}, {}); }),
        OrvaneError::badResponse("missing field: text"));
    // HTTP failures are mapped by status: 403 becomes invalidAPIKey, while 500 becomes a server
    // error carrying detail.message.
    server.reply({403, R"({"detail":{"message":"invalid key"}})", "application/json", {}});
    EXPECT_EQ(
        failure([&] { stt.transcribe(clip(), TranscriptionOptions{}, {}); }), OrvaneError::invalidAPIKey("ElevenLabs"));
    server.reply({500, R"({"detail":{"message":"overloaded"}})", "application/json", {}});
    EXPECT_EQ(failure([&] { stt.transcribe(clip(), TranscriptionOptions{}, {}); }),
        OrvaneError::server("ElevenLabs", 500, "overloaded"));
    const std::size_t sent = server.requestCount();

    // An absent key fails with noAPIKey before any request is made, so the request count stays the
    // same.
    keyValue.reset();
    ElevenLabsSTT keyless = client();
    EXPECT_EQ(
        failure([&] { keyless.transcribe(clip(), TranscriptionOptions{}, {}); }), OrvaneError::noAPIKey("ElevenLabs"));
    EXPECT_EQ(server.requestCount(), sent);
}

TEST_F(ElevenLabsSTTTest, IdentityAndTraits)
{
    ElevenLabsSTT stt = client();
    EXPECT_EQ(stt.id(), "cloud.elevenlabs");
    EXPECT_EQ(stt.displayName(), "ElevenLabs · scribe_v2");
    EXPECT_FALSE(stt.isLocal());
    EXPECT_EQ(ElevenLabsSTT("scribe_v1", key(), nullptr).access(), APIAccess::elevenLabs());
}
