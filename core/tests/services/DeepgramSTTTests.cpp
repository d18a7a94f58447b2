/*
 * Drives DeepgramSTT against the loopback server from CloudServiceFixture and checks the exact
 * request it builds: the POST path, token header, raw WAV body and query items in a fixed order.
 * The tests also check how the chosen languages and key terms become query items and which reply
 * shapes are accepted. Each test that needs a reply sets it with `server.reply` first, then reads
 * the captured request through `server.lastRequest()`.
 */
#include <gtest/gtest.h>

#include "core/services/DeepgramSTT.h"
#include "core/tests/services/CloudServiceFixture.h"

using namespace orvane;

namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

const std::string okReply
    = R"({"results":{"channels":[{"detected_language":"ru","alternatives":[{"transcript":" Привет, мир ","confidence":0.9}]}]}})";

class DeepgramSTTTest : public test::CloudServiceFixture {
protected:
    // The access data is rebased onto the loopback server, so the client never reaches the real
    // service.
    DeepgramSTT client(std::string model = "nova-3")
    {
        return DeepgramSTT(model, key(), session, pointedAtServer(APIAccess::deepgram()));
    }

    // Runs one transcription with a fresh client and returns only the query items that were sent.
    // The third option field is false here, yet the tests still see four fixed items before any
    // key terms.
    Items sentQuery(LanguageSet language, std::vector<std::string> terms = {})
    {
        DeepgramSTT stt = client();
        stt.transcribe(clip(), TranscriptionOptions{std::move(language), std::move(terms), false}, {});
        return server.lastRequest().query;
    }
};

} // namespace

TEST_F(DeepgramSTTTest, SendsTheWAVAsTheBodyAndTheOptionsAsQueryItemsInOrder)
{
    server.reply({200, okReply, "application/json", {}});
    DeepgramSTT stt = client();

    const Transcript t
        = stt.transcribe(clip(), TranscriptionOptions{LanguageSet::russian(), {"Orvane", "C++"}, true}, {});

    const auto r = server.lastRequest();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/v1/listen");
    EXPECT_EQ(r.header("Authorization"), "Token test-key-123");
    EXPECT_EQ(r.header("Content-Type"), "audio/wav");
    EXPECT_EQ(r.header("User-Agent"), "Orvane/0.1 (Linux)");
    EXPECT_EQ(r.body, wav());
    // The fixed items come first in this order: model, smart_format, punctuate, then exactly one
    // language item. Key terms follow in the order they were given.
    EXPECT_EQ(r.query,
        (Items{{"model", "nova-3"}, {"smart_format", "true"}, {"punctuate", "true"}, {"language", "ru"},
            {"keyterm", "Orvane"}, {"keyterm", "C++"}}));
    // The transcript text is kept as returned, leading and trailing spaces included.
    EXPECT_EQ(t.text, " Привет, мир ");
    EXPECT_EQ(t.engineID, "cloud.deepgram");
    EXPECT_EQ(t.detectedLanguage, "ru");
    EXPECT_EQ(t.note, std::nullopt);
}

TEST_F(DeepgramSTTTest, TheLanguageItemFollowsTheChosenLanguages)
{
    server.reply({200, okReply, "application/json", {}});
    // The language item is chosen as follows. Automatic gives detect_language=true, and one code
    // is sent as given. A set whose codes are all in `mixable()` becomes "multi", as with ru+en or
    // all ten mixable codes. A set holding any non-mixable code sends its first code: {ru, kk}
    // gives "ru" and {uk, ru} gives "uk".
    const std::vector<std::pair<LanguageSet, std::pair<std::string, std::string>>> cases = {
        {LanguageSet::automatic(), {"detect_language", "true"}},
        {LanguageSet({"kk"}), {"language", "kk"}},
        {LanguageSet::russianEnglish(), {"language", "multi"}},
        {LanguageSet({"en", "es", "fr", "de", "hi", "ru", "pt", "ja", "it", "nl"}), {"language", "multi"}},
        {LanguageSet({"ru", "kk"}), {"language", "ru"}},
        {LanguageSet({"uk", "ru"}), {"language", "uk"}},
    };
    for (const auto& [language, item] : cases) {
        const Items query = sentQuery(language);
        // With no terms, the language item is always at index 3 of the four.
        ASSERT_EQ(query.size(), 4u);
        EXPECT_EQ(query[3], item) << language.codes.size();
    }
}

TEST_F(DeepgramSTTTest, KeytermsAreSentUnchangedAndEscapedOneByOne)
{
    // The terms include an empty string and strings with &, =, %, # and spaces. Each must come
    // back as one keyterm value, unchanged and in order.
    const std::vector<std::string> terms = {"C++", "R&D", "a=b&model=evil", "", "100% sure", "ёлка #1", "x+y z"};
    const Items query = sentQuery(LanguageSet::english(), terms);
    ASSERT_EQ(query.size(), 4u + terms.size());
    for (std::size_t i = 0; i < terms.size(); ++i)
        EXPECT_EQ(query[4 + i], (std::pair<std::string, std::string>{"keyterm", terms[i]}));
    EXPECT_EQ(server.lastRequest().queryValues("model"), std::vector<std::string>{"nova-3"});
    // Checks the raw target: "+" and "&" are percent-encoded, so "C++" cannot read back as "C  "
    // and "R&D" cannot split into two items.
    EXPECT_NE(server.lastRequest().target.find("keyterm=C%2B%2B&keyterm=R%26D&"), std::string::npos);
}

TEST_F(DeepgramSTTTest, OnlyTheFirstFiftyTermsAreSent)
{
    std::vector<std::string> terms;
    // Seventy terms are given, but only the first fifty are sent, in their original order.
    for (int i = 0; i < 70; ++i)
        terms.push_back("term" + std::to_string(i));
    const auto keyterms = [&] {
        sentQuery(LanguageSet::english(), terms);
        return server.lastRequest().queryValues("keyterm");
    }();
    ASSERT_EQ(keyterms.size(), 50u);
    EXPECT_EQ(keyterms.front(), "term0");
    EXPECT_EQ(keyterms.back(), "term49");
}

TEST_F(DeepgramSTTTest, TheModelNameIsEscapedToo)
{
    DeepgramSTT stt("nova-3&punctuate=false", key(), session, pointedAtServer(APIAccess::deepgram()));
    stt.transcribe(clip(), TranscriptionOptions{LanguageSet::english(), {}, false}, {});
    // A model name holding "&punctuate=false" stays one model value, and punctuate still has its
    // single "true" value.
    EXPECT_EQ(server.lastRequest().queryValues("model"), std::vector<std::string>{"nova-3&punctuate=false"});
    EXPECT_EQ(server.lastRequest().queryValues("punctuate"), std::vector<std::string>{"true"});
}

TEST_F(DeepgramSTTTest, ARepliesWithoutTheTranscriptPathAreBadResponses)
{
    // Any reply without a string at results.channels[0].alternatives[0].transcript fails with the
    // same bad-response error. This covers a missing key, empty arrays, an object where an array
    // is expected, and a non-string transcript.
    const std::vector<std::string> bodies = {
        R"({})",
        R"({"results":{}})",
        R"({"results":{"channels":[]}})",
        R"({"results":{"channels":{"alternatives":[]}}})",
        R"({"results":{"channels":[{"alternatives":[]}]}})",
        R"({"results":{"channels":[{"alternatives":[{"confidence":1}]}]}})",
        R"({"results":{"channels":[{"alternatives":[{"transcript":7}]}]}})",
        R"({"results":{"channels":["x"]}})",
        R"({"results":[1]})",
    };
    DeepgramSTT stt = client();
    for (const std::string& body : bodies) {
        server.reply({200, body, "application/json", {}});
        EXPECT_EQ(failure([&] { stt.transcribe(clip(), TranscriptionOptions{}, {}); }),
            OrvaneError::badResponse("missing field: transcript"))
            << body;
    }
    // An empty transcript is still a valid reply, and a reply without detected_language leaves the
    // detected language empty.
    server.reply({200, R"({"results":{"channels":[{"alternatives":[{"transcript":""}]}]}})", "application/json", {}});
    const Transcript empty = stt.transcribe(clip(), TranscriptionOptions{}, {});
    EXPECT_EQ(empty.text, "");
    EXPECT_EQ(empty.detectedLanguage, std::nullopt);
}

TEST_F(DeepgramSTTTest, FailuresMapThroughTheHTTPLayerAndNoKeySendsNothing)
{
    server.reply({402, R"({"err_msg":"no funds"})", "application/json", {}});
    DeepgramSTT stt = client();
    EXPECT_EQ(
        failure([&] { stt.transcribe(clip(), TranscriptionOptions{}, {}); }), OrvaneError::outOfCredits("Deepgram"));
    server.reply({400, R"({"err_msg":"Bad model"})", "application/json", {}});
    EXPECT_EQ(failure([&] { stt.transcribe(clip(), TranscriptionOptions{}, {}); }),
        OrvaneError::server("Deepgram", 400, "Bad model"));
    // The count is taken after the two failing calls, so the keyless call below must add no
    // request.
    const std::size_t sent = server.requestCount();

    // An empty key is treated like a missing one: the client fails with noAPIKey before sending
    // anything.
    keyValue = "";
    DeepgramSTT keyless = client();
    EXPECT_EQ(
        failure([&] { keyless.transcribe(clip(), TranscriptionOptions{}, {}); }), OrvaneError::noAPIKey("Deepgram"));
    EXPECT_EQ(server.requestCount(), sent);
}

TEST_F(DeepgramSTTTest, IdentityAndMixableLanguages)
{
    DeepgramSTT stt = client("nova-3");
    EXPECT_EQ(stt.id(), "cloud.deepgram");
    EXPECT_EQ(stt.displayName(), "Deepgram · nova-3");
    EXPECT_FALSE(stt.isLocal());
    EXPECT_EQ(
        DeepgramSTT::mixable(), (std::set<std::string>{"en", "es", "fr", "de", "hi", "ru", "pt", "ja", "it", "nl"}));
    // The three-argument constructor with a null session still reports Deepgram's default access
    // data.
    EXPECT_EQ(DeepgramSTT("nova-3", key(), nullptr).access(), APIAccess::deepgram());
}
