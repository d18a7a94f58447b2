/*
 * Covers OrvaneError's cases: which ones shouldFallback accepts, the name table behind allCases
 * and caseNamed, and equality over the case and its payload. It also checks two text forms:
 * logText, which shows every payload field, and logDescription, which keeps only the fields fit
 * for logs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/OrvaneError.h"
#include "core/common/OrvaneErrorLog.h"

using orvane::OrvaneError;

TEST(OrvaneError, OnlyEmptyTranscriptAndCancelledStopTheFallback)
{
    // Every case except emptyTranscript and cancelled allows the fallback. The vector lists the
    // cases in declaration order, which the name check below relies on.
    const std::vector<std::pair<OrvaneError, bool>> cases = {
        {OrvaneError::noAPIKey("OpenAI"), true},
        {OrvaneError::invalidAPIKey("OpenAI"), true},
        {OrvaneError::outOfCredits("OpenAI"), true},
        {OrvaneError::rateLimited("OpenAI"), true},
        {OrvaneError::network("offline"), true},
        {OrvaneError::server("Groq", 500, "boom"), true},
        {OrvaneError::badResponse("x"), true},
        {OrvaneError::modelNotInstalled("x"), true},
        {OrvaneError::engineUnavailable("x"), true},
        {OrvaneError::serviceNotRunning("x"), true},
        {OrvaneError::storage("x"), true},
        {OrvaneError::permissionDenied("x"), true},
        {OrvaneError::timeout(), true},
        {OrvaneError::emptyTranscript(), false},
        {OrvaneError::cancelled(), false},
    };
    for (const auto& [error, fallback] : cases)
        EXPECT_EQ(error.shouldFallback(), fallback) << error.logText();

    // The name table lists every case once, in declaration order, under its own name.
    const auto all = orvane::allCases<OrvaneError::Case>();
    // Equal sizes make these fifteen cases cover the whole enum, so adding a case without
    // extending this list fails here.
    ASSERT_EQ(all.size(), cases.size());
    const std::vector<std::string> names = {"noAPIKey", "invalidAPIKey", "outOfCredits", "rateLimited", "network",
        "server", "badResponse", "modelNotInstalled", "engineUnavailable", "serviceNotRunning", "storage",
        "permissionDenied", "timeout", "emptyTranscript", "cancelled"};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(all[i], cases[i].first.kind()) << i;
        EXPECT_EQ(cases[i].first.caseName(), names[i]);
        // caseNamed must invert caseName for every entry, so each name maps back to its own case.
        EXPECT_EQ(orvane::caseNamed<OrvaneError::Case>(names[i]), all[i]);
    }
}

TEST(OrvaneError, EqualityComparesCaseAndEveryPayloadField)
{
    EXPECT_EQ(OrvaneError::server("Groq", 500, "m"), OrvaneError::server("Groq", 500, "m"));
    EXPECT_NE(OrvaneError::server("Groq", 500, "m"), OrvaneError::server("Groq", 502, "m"));
    // The same payload under different cases must still compare unequal.
    EXPECT_NE(OrvaneError::noAPIKey("Groq"), OrvaneError::invalidAPIKey("Groq"));
    EXPECT_NE(OrvaneError::network("a"), OrvaneError::badResponse("a"));
    EXPECT_EQ(OrvaneError::timeout(), OrvaneError::timeout());
}

TEST(OrvaneError, LogTextNamesTheCaseAndPayload)
{
    EXPECT_EQ(OrvaneError::timeout().logText(), "OrvaneError.timeout");
    EXPECT_EQ(OrvaneError::noAPIKey("Deepgram").logText(), "OrvaneError.noAPIKey(provider: \"Deepgram\")");
    // logText quotes string payloads and labels each field. what() uses the same form, with an
    // unlabeled field for badResponse.
    EXPECT_EQ(OrvaneError::server("Groq", 503, "busy").logText(),
        "OrvaneError.server(provider: \"Groq\", status: 503, message: \"busy\")");
    EXPECT_STREQ(
        OrvaneError::badResponse("missing field: text").what(), "OrvaneError.badResponse(\"missing field: text\")");
}

TEST(OrvaneError, LogDescriptionKeepsOnlyTheSafePayload)
{
    // logDescription drops the server message and the storage path entirely, and replaces a
    // badResponse text with its length. "файл" counts as 4 although it takes 8 bytes in UTF-8, so
    // the length is in characters.
    const std::string body1234(1234, 'x');
    const struct {
        OrvaneError error;
        std::string text;
    } cases[] = {
        {OrvaneError::noAPIKey("Deepgram"), "OrvaneError.noAPIKey(Deepgram)"},
        {OrvaneError::invalidAPIKey("Groq"), "OrvaneError.invalidAPIKey(Groq)"},
        {OrvaneError::outOfCredits("OpenAI"), "OrvaneError.outOfCredits(OpenAI)"},
        {OrvaneError::rateLimited("Groq"), "OrvaneError.rateLimited(Groq)"},
        {OrvaneError::network("нет сети"), "OrvaneError.network(нет сети)"},
        {OrvaneError::server("openai", 503, "secret body"), "OrvaneError.server(openai, 503)"},
        {OrvaneError::badResponse(body1234), "OrvaneError.badResponse(1234 chars)"},
        {OrvaneError::badResponse("файл"), "OrvaneError.badResponse(4 chars)"},
        {OrvaneError::modelNotInstalled("whisper"), "OrvaneError.modelNotInstalled(whisper)"},
        {OrvaneError::engineUnavailable("x"), "OrvaneError.engineUnavailable(x)"},
        {OrvaneError::serviceNotRunning("ollama"), "OrvaneError.serviceNotRunning(ollama)"},
        {OrvaneError::storage("/home/u/secret.sqlite"), "OrvaneError.storage"},
        {OrvaneError::permissionDenied("mic"), "OrvaneError.permissionDenied(mic)"},
        {OrvaneError::timeout(), "OrvaneError.timeout"},
        {OrvaneError::emptyTranscript(), "OrvaneError.emptyTranscript"},
        {OrvaneError::cancelled(), "OrvaneError.cancelled"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(logDescription(c.error), c.text);
}
