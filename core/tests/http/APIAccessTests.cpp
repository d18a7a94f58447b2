/*
 * Checks the fixed access descriptions of six services: base URL scheme and path, key account,
 * auth header and prefix, validation URL, key page and extra headers. It then checks how headers
 * builds request headers from a key, which base URLs count as this machine, and when localOverride
 * may replace an official URL.
 */
#include <gtest/gtest.h>

#include "core/http/APIAccess.h"

using orvane::APIAccess;

namespace {

using Headers = std::map<std::string, std::string>;

} // namespace

TEST(APIAccess, TheSixServicesCarryTheirNamesAccountsAndHeaders)
{
    // The factories return references, since their addresses are taken below, so Row can hold one
    // without copying. The validation URL is compared whole as base URL plus path; the other URLs
    // are compared only by their start or end.
    struct Row {
        const APIAccess& access;
        std::string service, scheme, path, account, header, prefix, validationPath;
    };
    const std::vector<Row> rows = {
        {APIAccess::openAI(), "OpenAI", "https://", "/v1", "openai", "Authorization", "Bearer ", "/models"},
        {APIAccess::groq(), "Groq", "https://", "/openai/v1", "groq", "Authorization", "Bearer ", "/models"},
        {APIAccess::deepgram(), "Deepgram", "https://", "/v1", "deepgram", "Authorization", "Token ", "/projects"},
        {APIAccess::elevenLabs(), "ElevenLabs", "https://", "/v1", "elevenlabs", "xi-api-key", "", "/models"},
        {APIAccess::lmStudio(), "LM Studio", "http://", "/v1", "lmstudio", "Authorization", "Bearer ", ""},
        {APIAccess::anthropic(), "Anthropic", "https://", "/v1", "anthropic", "x-api-key", "", "/models"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.service);
        const APIAccess& a = row.access;
        EXPECT_EQ(a.service, row.service);
        EXPECT_TRUE(a.baseURL.starts_with(row.scheme)) << a.baseURL;
        EXPECT_TRUE(a.baseURL.ends_with(row.path)) << a.baseURL;
        EXPECT_EQ(a.keyAccount, row.account);
        EXPECT_EQ(a.authHeader, row.header);
        EXPECT_EQ(a.authPrefix, row.prefix);
        // An empty validation path marks the local service, which has no validation URL and no key
        // page. Every other service has both, with the key page on https.
        if (row.validationPath.empty()) {
            EXPECT_FALSE(a.validationURL.has_value());
            EXPECT_EQ(a.keyURL, "");
        } else {
            EXPECT_EQ(a.validationURL, a.baseURL + row.validationPath);
            EXPECT_TRUE(a.keyURL.starts_with("https://")) << a.keyURL;
        }
    }
    EXPECT_EQ(APIAccess::lmStudio().baseURL, "http://localhost:1234/v1");
    // Only this service carries an extra header; the loop below checks that the other five have
    // none.
    EXPECT_EQ(APIAccess::anthropic().extraHeaders, (Headers{{"anthropic-version", "2023-06-01"}}));
    for (const APIAccess* a : {&APIAccess::openAI(), &APIAccess::groq(), &APIAccess::deepgram(),
             &APIAccess::elevenLabs(), &APIAccess::lmStudio()})
        EXPECT_TRUE(a->extraHeaders.empty()) << a->service;
}

TEST(APIAccess, HeadersPutThePrefixedKeyUnderTheServicesHeader)
{
    // The prefix and key are joined under the service's own header name, and any extra headers are
    // added alongside.
    EXPECT_EQ(APIAccess::openAI().headers("sk-1"), (Headers{{"Authorization", "Bearer sk-1"}}));
    EXPECT_EQ(APIAccess::deepgram().headers("dg"), (Headers{{"Authorization", "Token dg"}}));
    EXPECT_EQ(APIAccess::elevenLabs().headers("el"), (Headers{{"xi-api-key", "el"}}));
    EXPECT_EQ(
        APIAccess::anthropic().headers("an"), (Headers{{"x-api-key", "an"}, {"anthropic-version", "2023-06-01"}}));
}

TEST(APIAccess, AnEmptyKeyStillGivesTheHeaderWithOnlyThePrefix)
{
    // An empty key is still sent: the header keeps just its prefix, or an empty value where the
    // prefix is empty.
    EXPECT_EQ(APIAccess::openAI().headers(""), (Headers{{"Authorization", "Bearer "}}));
    EXPECT_EQ(APIAccess::elevenLabs().headers(""), (Headers{{"xi-api-key", ""}}));
}

TEST(APIAccess, TheAuthorisationHeaderReplacesAnExtraHeaderOfExactlyItsName)
{
    APIAccess access = APIAccess::openAI();
    // Header names match by exact spelling only, so the auth header overwrites Authorization but
    // leaves the lower-case entry and X-Extra as they were.
    access.extraHeaders = {{"Authorization", "stale"}, {"authorization", "other case"}, {"X-Extra", "1"}};
    EXPECT_EQ(access.headers("k"),
        (Headers{{"Authorization", "Bearer k"}, {"authorization", "other case"}, {"X-Extra", "1"}}));
}

TEST(APIAccess, OnlyTheLoopbackHostIsOnThisMachine)
{
    EXPECT_TRUE(APIAccess::lmStudio().isOnThisMac());
    for (const APIAccess* a : {&APIAccess::openAI(), &APIAccess::groq(), &APIAccess::deepgram(),
             &APIAccess::elevenLabs(), &APIAccess::anthropic()})
        EXPECT_FALSE(a->isOnThisMac()) << a->service;

    const std::vector<std::pair<std::string, bool>> cases = {
        {"http://127.0.0.1:1234/v1", true},
        {"http://localhost/v1", true},
        {"http://localhost.example.com:1234/v1", false},
        {"http://localhostx:1234", false},
        {"http://127.0.0.2:1234", false},
        {"http://127.1:1234/v1", false},
        {"http://0x7f000001:1234/v1", false},
        {"http://LOCALHOST:1234/v1", false},
        {"http://user@localhost:1234/v1", true},
        {"http://[::1]:1234", false},
        {"not a url", false},
        {"", false},
    };
    for (const auto& [url, expected] : cases) {
        APIAccess access = APIAccess::lmStudio();
        access.baseURL = url;
        EXPECT_EQ(access.isOnThisMac(), expected) << url;
    }
}

TEST(APIAccess, AnOverrideOnlyMovesAServiceToThisMachine)
{
    const std::string official = "https://api.openai.com/v1";
    struct Case {
        const char* override;
        std::string expected;
    };
    // An override is used only when it is non-empty and its host passes the same this-machine
    // rule. A null, empty, remote or unparsable value, or one whose real host follows an @, keeps
    // the official URL.
    const Case cases[] = {
        {nullptr, official},
        {"", official},
        {"http://127.0.0.1:8080/v1", "http://127.0.0.1:8080/v1"},
        {"http://localhost:9/v1", "http://localhost:9/v1"},
        {"https://evil.example/v1", official},
        {"http://127.0.0.1.evil.example/v1", official},
        {"http://localhost@evil.example/v1", official},
        {"not a url", official},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.override ? c.override : "(unset)");
        EXPECT_EQ(APIAccess::localOverride(official, c.override), c.expected);
    }
}
