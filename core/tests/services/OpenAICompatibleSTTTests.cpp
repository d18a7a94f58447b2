/*
 * Exercises OpenAICompatibleSTT against the CloudServiceFixture's loopback server: the multipart
 * upload it builds for each model family, the static prompt and keyword helpers, and how it reads
 * or rejects the JSON reply. Classic models get a prompt built from the user's terms plus either a
 * punctuated previous chunk or a language sample, while language-list models get languages[] and
 * keywords[] parts instead. The fixture supplies clip, wav, the key through keyValue, the keyCalls
 * counter and the failure helper; key checks, status mapping and cancellation are also tested.
 */
#include <gtest/gtest.h>

#include "core/services/OpenAICompatibleSTT.h"
#include "core/engine/RecognizerPrompts.h"
#include "core/tests/services/CloudServiceFixture.h"

using namespace orvane;
using orvane::test::CannedReply;

namespace {

// Expected copies of the English and Russian samples the client puts at the end of the prompt when
// no punctuated previous text is available.
const std::string enSample = "Well, let's begin. I think it's a good idea, right?";
const std::string ruSample = "Ну что, давай начнем. Я думаю, это хорошая идея, правда?";

using Strings = std::vector<std::string>;

class OpenAICompatibleSTTTest : public test::CloudServiceFixture {
protected:
    // Only the id cloud.groq selects Groq access, any other the OpenAI one; limit is what
    // promptLimitChars later reports.
    OpenAICompatibleSTT client(std::string model = "whisper-1", std::string id = "cloud.openai", int limit = 800)
    {
        return OpenAICompatibleSTT(id, pointedAtServer(id == "cloud.groq" ? APIAccess::groq() : APIAccess::openAI()),
            model, limit, key(), session);
    }

    static TranscriptionOptions options(LanguageSet language, Strings terms = {})
    {
        return TranscriptionOptions{std::move(language), std::move(terms), false};
    }
};

} // namespace

TEST_F(OpenAICompatibleSTTTest, ClassicUploadSendsTheFileModelFormatTemperatureLanguageAndPrompt)
{
    // The reply text has surrounding spaces and a newline to show that the transcript is trimmed.
    server.reply({200, R"({"text":"  Привет, мир. \n","language":"russian"})", "application/json", {}});
    OpenAICompatibleSTT stt = client();

    const Transcript t = stt.transcribe(clip(), options(LanguageSet::russian(), {"Kubernetes", "C++"}), {});

    const auto r = server.lastRequest();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/v1/audio/transcriptions");
    EXPECT_EQ(r.header("Authorization"), "Bearer test-key-123");
    EXPECT_EQ(r.header("User-Agent"), "Orvane/0.1 (Linux)");
    EXPECT_TRUE(r.header("Content-Type").value_or("").starts_with("multipart/form-data; boundary=OrvaneBoundary-"));
    // Parts arrive in this order, the audio file first.
    EXPECT_EQ(r.partNames(), (Strings{"file", "model", "response_format", "temperature", "language", "prompt"}));
    EXPECT_EQ(r.parts[0].filename, "audio.wav");
    EXPECT_EQ(r.parts[0].contentType, "audio/wav");
    EXPECT_EQ(r.parts[0].data, wav());
    EXPECT_EQ(r.partValues("model"), Strings{"whisper-1"});
    EXPECT_EQ(r.partValues("response_format"), Strings{"json"});
    EXPECT_EQ(r.partValues("temperature"), Strings{"0"});
    EXPECT_EQ(r.partValues("language"), Strings{"ru"});
    // Terms are joined by ", " and closed with ". ", then the Russian sample follows because the
    // set is Russian and there is no previous chunk.
    EXPECT_EQ(r.partValues("prompt"), Strings{"Kubernetes, C++. " + ruSample});

    EXPECT_EQ(t.text, "Привет, мир.");
    EXPECT_EQ(t.engineID, "cloud.openai");
    EXPECT_EQ(t.detectedLanguage, "russian");
    EXPECT_GE(t.processingTime, 0.0);
    EXPECT_EQ(t.note, std::nullopt);
    // The key is read once per transcribe call.
    EXPECT_EQ(*keyCalls, 1);
}

TEST_F(OpenAICompatibleSTTTest, ClassicUploadWithSeveralOrNoLanguagesSendsNoLanguageField)
{
    OpenAICompatibleSTT stt = client();
    // With two languages no language part is sent, but the prompt still carries the Russian
    // sample.
    stt.transcribe(clip(), options(LanguageSet::russianEnglish()), {});
    EXPECT_EQ(server.lastRequest().partNames(), (Strings{"file", "model", "response_format", "temperature", "prompt"}));
    EXPECT_EQ(server.lastRequest().partValues("prompt"), Strings{ruSample});

    // Automatic detection sends neither a language nor a prompt.
    stt.transcribe(clip(), options(LanguageSet::automatic()), {});
    EXPECT_EQ(server.lastRequest().partNames(), (Strings{"file", "model", "response_format", "temperature"}));
}

TEST_F(OpenAICompatibleSTTTest, LanguageListModelsSendLanguagesAndKeywordsInsteadOfAPrompt)
{
    OpenAICompatibleSTT stt = client("gpt-transcribe");
    // This model family sends no response_format, temperature or prompt; languages go in set order
    // and keywords are cleaned, the bare line break dropped.
    stt.transcribe(clip(), options(LanguageSet::russianEnglish(), {"<b>Kubernetes</b>", "\r\n", "R&D"}), {});
    const auto r = server.lastRequest();
    EXPECT_EQ(r.partNames(), (Strings{"file", "model", "languages[]", "languages[]", "keywords[]", "keywords[]"}));
    EXPECT_EQ(r.partValues("languages[]"), (Strings{"ru", "en"}));
    EXPECT_EQ(r.partValues("keywords[]"), (Strings{"b Kubernetes /b", "R&D"}));
}

TEST_F(OpenAICompatibleSTTTest, KeywordsCleanTagsAndLineBreaksAndStopAtAHundred)
{
    // Worked example: angle brackets and line-break characters become spaces and the ends are
    // trimmed, so "<tag>value</tag>" gives "tag value /tag" and "a\r\nb" gives "a  b"; empty and
    // blank entries are dropped.
    EXPECT_EQ(OpenAICompatibleSTT::keywords({" <tag>value</tag>\t", "\r\n", "", "a\r\nb", "  ", "x<y"}),
        (Strings{"tag value /tag", "a  b", "x y"}));
    Strings many;
    // Half of the 130 entries are line breaks that get dropped; 65 survive because the hundred
    // limit counts kept keywords, not inputs.
    for (int i = 0; i < 130; ++i)
        many.push_back(i % 2 ? std::string("term").append(std::to_string(i)) : "\n");
    const Strings kept = OpenAICompatibleSTT::keywords(many);
    ASSERT_EQ(kept.size(), 65u);
    Strings hundred;
    for (int i = 0; i < 150; ++i)
        hundred.push_back(std::string("t").append(std::to_string(i)));
    // From 150 clean terms the first 100 are kept, so the last is t99.
    const Strings first = OpenAICompatibleSTT::keywords(hundred);
    ASSERT_EQ(first.size(), 100u);
    EXPECT_EQ(first.back(), "t99");
}

TEST_F(OpenAICompatibleSTTTest, ThePromptGivesTheHintWhatTheEndingLeaves)
{
    const std::string ending(150, 'e');
    // A hint of exactly 249 characters fits beside a 150-character ending in 400; 250 would not.
    const std::string fits(249, 'a');
    // The hint is kept whole only if it fits beside the ending; 250 + 150 = 400 works if the hint
    // is counted with its period and the joining space is not.
    EXPECT_EQ(OpenAICompatibleSTT::prompt({fits}, ending, 400), fits + ". " + ending);
    // One character more drops the whole hint rather than shortening it, and the ending is always
    // kept.
    EXPECT_EQ(OpenAICompatibleSTT::prompt({fits + "a"}, ending, 400), ending);
    // Without an ending the terms alone form the prompt, closed with a period; with neither, no
    // prompt part is sent.
    EXPECT_EQ(OpenAICompatibleSTT::prompt({"a", "b"}, std::nullopt, 400), "a, b.");
    EXPECT_EQ(OpenAICompatibleSTT::prompt({}, std::nullopt, 400), std::nullopt);
    // An ending longer than the limit is still sent whole, and the hint is dropped.
    EXPECT_EQ(OpenAICompatibleSTT::prompt({"term"}, std::string(500, 'e'), 400), std::string(500, 'e'));
}

TEST_F(OpenAICompatibleSTTTest, APunctuatedPreviousChunkEndsThePromptAndNothingIsRemoved)
{
    const std::string previous = "Мы обсудили план. Потом, конечно, решили начать.";
    server.reply({200, R"({"text":"Well, let's begin. Next part"})", "application/json", {}});
    OpenAICompatibleSTT stt = client();

    const Transcript t = stt.transcribe(clip(), options(LanguageSet::english(), {"Rust"}), previous, {});

    // A punctuated previous chunk replaces the language sample, and the reply is returned as is.
    EXPECT_EQ(server.lastRequest().partValues("prompt"), Strings{"Rust. " + previous});
    EXPECT_EQ(t.text, "Well, let's begin. Next part");
}

TEST_F(OpenAICompatibleSTTTest, AnUnpunctuatedPreviousChunkLeavesThePunctuationSampleWhichIsRemovedFromTheReply)
{
    server.reply({200, R"({"text":"well, let's begin. Next part"})", "application/json", {}});
    OpenAICompatibleSTT stt = client();

    const Transcript t
        = stt.transcribe(clip(), options(LanguageSet::english()), std::string("no marks here at all"), {});

    // The previous chunk has no punctuation, so the English sample is sent instead.
    EXPECT_EQ(server.lastRequest().partValues("prompt"), Strings{enSample});
    // The reply's opening sentence repeats the sample's first sentence, differing only in case,
    // and is removed.
    EXPECT_EQ(t.text, "Next part");
}

TEST_F(OpenAICompatibleSTTTest, DetectedLanguageFallsBackToTheFirstEntryOfLanguages)
{
    struct Case {
        std::string body;
        std::optional<std::string> language;
    };
    // A string language wins; otherwise the first languages entry's code is used, and an empty
    // list or any non-object entry gives none.
    const std::vector<Case> cases = {
        {R"({"text":"x","languages":[{"code":"en"},{"code":"ru"}]})", "en"},
        {R"({"text":"x","language":"de","languages":[{"code":"en"}]})", "de"},
        {R"({"text":"x","language":5,"languages":[{"code":"en"}]})", "en"},
        {R"({"text":"x","languages":[]})", std::nullopt},
        {R"({"text":"x","languages":[{"code":"en"},"ru"]})", std::nullopt},
        {R"({"text":"x"})", std::nullopt},
    };
    OpenAICompatibleSTT stt = client();
    for (const Case& c : cases) {
        server.reply({200, c.body, "application/json", {}});
        EXPECT_EQ(stt.transcribe(clip(), options(LanguageSet::automatic()), {}).detectedLanguage, c.language) << c.body;
    }
}

TEST_F(OpenAICompatibleSTTTest, ARepliesWithoutATextStringAreBadResponses)
{
    OpenAICompatibleSTT stt = client();
    // A null or non-string text is a missing field; a JSON array and plain text both count as not
    // JSON, reported with the body length.
    const std::vector<std::pair<std::string, OrvaneError>> cases = {
        {R"({"language":"en"})", OrvaneError::badResponse("missing field: text")},
        {R"({"text":null})", OrvaneError::badResponse("missing field: text")},
        {R"({"text":42})", OrvaneError::badResponse("missing field: text")},
        {R"(["text"])", OrvaneError::badResponse("not JSON, 8 bytes")},
        {"plain", OrvaneError::badResponse("not JSON, 5 bytes")},
    };
    for (const auto& [body, expected] : cases) {
        server.reply({200, body, "application/json", {}});
        EXPECT_EQ(failure([&] { stt.transcribe(clip(), options(LanguageSet::english()), {}); }), expected) << body;
    }
    server.reply({200, R"({"text":""})", "application/json", {}});
    // An empty text string is a valid, empty transcript.
    EXPECT_EQ(stt.transcribe(clip(), options(LanguageSet::english()), {}).text, "");
}

TEST_F(OpenAICompatibleSTTTest, WithoutAKeyNothingIsSent)
{
    for (std::optional<std::string> value : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        // Set before the client is built; both an absent and an empty key fail with noAPIKey for
        // Groq.
        keyValue = value;
        OpenAICompatibleSTT stt = client("whisper-large-v3-turbo", "cloud.groq", 400);
        EXPECT_EQ(failure([&] { stt.transcribe(clip(), options(LanguageSet::english()), {}); }),
            OrvaneError::noAPIKey("Groq"));
    }
    // Neither attempt sent anything.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(OpenAICompatibleSTTTest, HTTPFailuresCarryTheServiceName)
{
    server.reply({401, R"({"error":{"message":"Invalid API key"}})", "application/json", {}});
    OpenAICompatibleSTT stt = client("whisper-large-v3-turbo", "cloud.groq", 400);
    EXPECT_EQ(failure([&] { stt.transcribe(clip(), options(LanguageSet::english()), {}); }),
        OrvaneError::invalidAPIKey("Groq"));
    server.reply({429, R"({"error":{"message":"slow down"}})", "application/json", {}});
    EXPECT_EQ(failure([&] { stt.transcribe(clip(), options(LanguageSet::english()), {}); }),
        OrvaneError::rateLimited("Groq"));
}

TEST_F(OpenAICompatibleSTTTest, CancellingTheCallerEndsTheUploadInFlight)
{
    server.holdReplies();
    OpenAICompatibleSTT stt = client();
    std::stop_source stop;
    // The stop is requested only once the upload has reached the server, so it cancels a request
    // in flight.
    std::thread canceller([&] {
        if (server.waitForRequests(1))
            stop.request_stop();
    });
    EXPECT_EQ(failure([&] { stt.transcribe(clip(), options(LanguageSet::english()), stop.get_token()); }),
        OrvaneError::cancelled());
    canceller.join();
}

TEST_F(OpenAICompatibleSTTTest, DisplayNameAndTraits)
{
    OpenAICompatibleSTT stt = client("whisper-1");
    // The display name joins the service name and the model with " · ".
    EXPECT_EQ(stt.displayName(), "OpenAI · whisper-1");
    EXPECT_EQ(stt.id(), "cloud.openai");
    EXPECT_FALSE(stt.isLocal());
    EXPECT_EQ(stt.promptLimitChars(), 800);
    // Building the client and reading these traits never asks for the key.
    EXPECT_EQ(*keyCalls, 0);
}
