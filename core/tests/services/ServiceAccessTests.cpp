/*
 * Exercises ServiceAccess against a LoopbackServer in three areas: the table that maps engine and
 * provider ids to API access data, key validation with its error mapping, and fetching and
 * filtering model lists. Each test gets a fresh fixture with one server and one HTTPSession.
 * atServer points an access's base and validation URLs at that server, and list builds a
 * ModelListSpec for its /v1/models path. fetchFailure turns the exception a failing fetch throws
 * into a value that can be compared. A test queues a canned reply or a handler before it calls,
 * then inspects the last request the server recorded or counts the requests.
 */
#include <gtest/gtest.h>

#include "core/services/ServiceAccess.h"
#include "core/tests/support/LoopbackServer.h"

using namespace orvane;
using orvane::test::canned;
using orvane::test::CannedReply;
using orvane::test::LoopbackServer;

namespace {

// The request tests send this key, and NoKeyReachesTheErrorOfACheck searches error text for it, so
// it must be distinctive enough not to turn up there by chance.
const std::string serviceKey = "dg-secret-77a1";

class ServiceAccessAtServer : public ::testing::Test {
protected:
    // A new fixture is built for each test, so requestCount starts at zero in every test; the
    // tests that expect no request at all rely on this.
    LoopbackServer server;
    HTTPSession session;

    // The service's access data with its validation URL on the loopback server.
    APIAccess atServer(APIAccess access, std::string path) const
    {
        // Only the two URLs change, so the key header scheme and the service name of the access
        // passed in still apply; that is how the errors in later tests name the service.
        access.baseURL = server.url("/v1");
        access.validationURL = server.url(path);
        return access;
    }
    // The defaults read ids from the objects under "data" by their "id" key, and the empty include
    // and exclude lists leave the ids unfiltered.
    ModelListSpec list(std::string arrayKey = "data", std::string idKey = "id", std::vector<std::string> include = {},
        std::vector<std::string> exclude = {}) const
    {
        return ModelListSpec{
            server.url("/v1/models"), std::move(arrayKey), std::move(idKey), std::move(include), std::move(exclude)};
    }
    OrvaneError fetchFailure(const ModelListSpec& spec, const std::optional<APIAccess>& access = std::nullopt,
        const std::optional<std::string>& key = std::nullopt)
    {
        // fetchModels reports failure by throwing OrvaneError, whereas validate returns an
        // optional error; catching it here lets the tests compare errors with EXPECT_EQ.
        try {
            ServiceAccess::fetchModels(spec, access, key, session);
        } catch (const OrvaneError& error) {
            return error;
        }
        // With no exception the test is marked failed but keeps running, and a badResponse error
        // that none of the expected values match is returned, so the caller's comparison fails as
        // well.
        ADD_FAILURE() << "the fetch succeeded";
        return OrvaneError::badResponse("no error");
    }
};

} // namespace

// An engine id with the "cloud." prefix maps to the same access as the bare provider id. Local and
// on-device ids, unknown ids and the empty string give no access.
TEST(ServiceAccess, AccessOfEnginesAndProviders)
{
    struct Case {
        const char* id;
        std::optional<APIAccess> access;
    };
    const std::vector<Case> cases{
        {"cloud.openai", APIAccess::openAI()},
        {"openai", APIAccess::openAI()},
        {"cloud.groq", APIAccess::groq()},
        {"groq", APIAccess::groq()},
        {"cloud.deepgram", APIAccess::deepgram()},
        {"cloud.elevenlabs", APIAccess::elevenLabs()},
        {"anthropic", APIAccess::anthropic()},
        {"apple.speech", std::nullopt},
        {"local.parakeet.v3", std::nullopt},
        {"lmstudio", std::nullopt},
        {"ollama", std::nullopt},
        {"apple.foundation", std::nullopt},
        {"nothing", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServiceAccess::access(c.id), c.access) << c.id;
}

// Only the two cloud engine ids share their key; the bare id "openai" does not, even though it
// maps to the same access as "cloud.openai".
TEST(ServiceAccess, OnlyOpenAIAndGroqEnginesShareTheirKeyWithALanguageModel)
{
    for (const char* id : {"cloud.openai", "cloud.groq"})
        EXPECT_TRUE(ServiceAccess::sharesKeyWithAI(id)) << id;
    for (const char* id : {"cloud.deepgram", "cloud.elevenlabs", "local.parakeet.v3", "apple.speech", "openai", "x"})
        EXPECT_FALSE(ServiceAccess::sharesKeyWithAI(id)) << id;
}

TEST_F(ServiceAccessAtServer, AServiceWithoutAValidationURLIsValidWithoutARequest)
{
    APIAccess lmStudio = APIAccess::lmStudio();
    // The test depends on the stock local-server access having no validation URL; if that default
    // changes, the test stops here instead of passing for the wrong reason.
    ASSERT_FALSE(lmStudio.validationURL);
    lmStudio.baseURL = server.url("/v1");
    EXPECT_EQ(ServiceAccess::validate(lmStudio, "anything", session), std::nullopt);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ServiceAccessAtServer, AKeyIsValidOnlyAfterASuccessfulRequest)
{
    const APIAccess deepgram = atServer(APIAccess::deepgram(), "/v1/projects");
    // A 200 reply whose body is not even JSON still counts as valid, because only the status
    // decides.
    server.reply(canned(200, "not even JSON", "text/plain"));
    EXPECT_EQ(ServiceAccess::validate(deepgram, serviceKey, session), std::nullopt);
    const auto request = server.lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/v1/projects");
    // This access sends the key after a "Token " prefix, not "Bearer ".
    EXPECT_EQ(request.header("Authorization"), "Token " + serviceKey);
    EXPECT_EQ(request.body, "");
}

TEST_F(ServiceAccessAtServer, ARefusedKeyGivesTheServiceError)
{
    const APIAccess deepgram = atServer(APIAccess::deepgram(), "/v1/projects");
    struct Case {
        int status;
        OrvaneError error;
    };
    // Statuses 401 and 403 both mean a bad key, 402 means no credits and 429 a rate limit, while
    // 500 becomes a server error that carries the status and the raw body "{}".
    const std::vector<Case> cases{
        {401, OrvaneError::invalidAPIKey("Deepgram")},
        {403, OrvaneError::invalidAPIKey("Deepgram")},
        {402, OrvaneError::outOfCredits("Deepgram")},
        {429, OrvaneError::rateLimited("Deepgram")},
        {500, OrvaneError::server("Deepgram", 500, "{}")},
    };
    // One reply is queued in each iteration, so each validate call gets the reply for its own
    // status.
    for (const auto& c : cases) {
        server.reply(canned(c.status, "{}"));
        EXPECT_EQ(ServiceAccess::validate(deepgram, serviceKey, session), c.error) << c.status;
    }
}

TEST_F(ServiceAccessAtServer, AnEmptyKeyIsStillCheckedByTheService)
{
    const APIAccess openAI = atServer(APIAccess::openAI(), "/v1/models");
    server.reply(canned(401, R"({"error":{"message":"no key"}})"));
    EXPECT_EQ(ServiceAccess::validate(openAI, "", session), OrvaneError::invalidAPIKey("OpenAI"));
    // With an empty key the header holds only the scheme word, with no trailing space, and the
    // request is still sent so that the service itself refuses it.
    EXPECT_EQ(server.lastRequest().header("Authorization"), "Bearer");
}

TEST_F(ServiceAccessAtServer, AnthropicKeyChecksCarryTheVersionHeader)
{
    const APIAccess anthropic = atServer(APIAccess::anthropic(), "/v1/models");
    // No reply is queued here, so this expectation depends on LoopbackServer's default answer
    // counting as a success.
    EXPECT_EQ(ServiceAccess::validate(anthropic, serviceKey, session), std::nullopt);
    // This access puts the key in its own x-api-key header and adds a fixed version header instead
    // of using Authorization.
    EXPECT_EQ(server.lastRequest().header("x-api-key"), serviceKey);
    EXPECT_EQ(server.lastRequest().header("anthropic-version"), "2023-06-01");
}

TEST_F(ServiceAccessAtServer, ANetworkThatIsDownIsANetworkFailure)
{
    APIAccess groq = APIAccess::groq();
    // closedPortURL gives an address where nothing listens, so the connection fails before there
    // is any HTTP status; only the kind of the error is checked, not its message.
    groq.validationURL = LoopbackServer::closedPortURL() + "/openai/v1/models";
    const auto result = ServiceAccess::validate(groq, serviceKey, session);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->kind(), OrvaneError::Case::network);
}

TEST_F(ServiceAccessAtServer, AValidationURLThatDoesNotParseIsNeverReportedValid)
{
    APIAccess broken = atServer(APIAccess::openAI(), "/v1/models");
    // A validation URL that does not parse gives badResponse("url") without any request, unlike a
    // missing URL, for which validate reports success.
    broken.validationURL = "not a url";
    EXPECT_EQ(ServiceAccess::validate(broken, serviceKey, session), OrvaneError::badResponse("url"));
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ServiceAccessAtServer, ACancelledCheckIsACancellation)
{
    std::stop_source stop;
    // The stop is requested before the call, so validate sees a token that is already cancelled;
    // the test does not check whether a request went out.
    stop.request_stop();
    EXPECT_EQ(
        ServiceAccess::validate(atServer(APIAccess::openAI(), "/v1/models"), serviceKey, session, stop.get_token()),
        OrvaneError::cancelled());
}

TEST_F(ServiceAccessAtServer, NoKeyReachesTheErrorOfACheck)
{
    // The handler echoes the Authorization header inside the error body, so the check below shows
    // the key is removed from the error text, not merely absent from the reply.
    server.handle([](const orvane::test::ReceivedRequest& request) {
        return canned(
            500, R"({"error":{"message":"rejected )" + request.header("Authorization").value_or("") + R"("}})");
    });
    const auto result = ServiceAccess::validate(atServer(APIAccess::deepgram(), "/v1/projects"), serviceKey, session);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->kind(), OrvaneError::Case::server);
    EXPECT_EQ(std::string(result->what()).find(serviceKey), std::string::npos) << result->what();
}

TEST_F(ServiceAccessAtServer, FetchesTheLocalOllamaListWithoutAKey)
{
    // The third entry has no "name" and is skipped, and the extra "size" field is ignored. The two
    // names come back sorted, "gemma3:12b" before "qwen3:8b".
    server.reply(canned(200, R"({"models":[{"name":"qwen3:8b","size":1},{"name":"gemma3:12b"},{"model":"x"}]})"));
    const auto ids = ServiceAccess::fetchModels(list("models", "name"), std::nullopt, std::nullopt, session);
    EXPECT_EQ(ids, (std::vector<std::string>{"gemma3:12b", "qwen3:8b"}));
    const auto request = server.lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/v1/models");
    // No access and no key means the request carries no Authorization header at all.
    EXPECT_EQ(request.headerCount("Authorization"), 0u);
}

// Access with a key gives "Bearer <key>", and access with an empty key gives the bare "Bearer".
// Access without a key, or a key without access, sends no header.
TEST_F(ServiceAccessAtServer, SetsTheKeyOnlyWhenAccessAndKeyAreBothGiven)
{
    server.reply(canned(200, R"({"data":[]})"));
    const APIAccess openAI = atServer(APIAccess::openAI(), "/v1/models");
    ServiceAccess::fetchModels(list(), openAI, serviceKey, session);
    EXPECT_EQ(server.lastRequest().header("Authorization"), "Bearer " + serviceKey);
    ServiceAccess::fetchModels(list(), openAI, "", session);
    EXPECT_EQ(server.lastRequest().header("Authorization"), "Bearer");
    ServiceAccess::fetchModels(list(), openAI, std::nullopt, session);
    EXPECT_EQ(server.lastRequest().headerCount("Authorization"), 0u);
    ServiceAccess::fetchModels(list(), std::nullopt, serviceKey, session);
    EXPECT_EQ(server.lastRequest().headerCount("Authorization"), 0u);
}

TEST_F(ServiceAccessAtServer, ReadsWhatIdsThereAre)
{
    struct Case {
        const char* name;
        std::string reply;
        std::vector<std::string> ids;
    };
    // Sorting is by byte value, so "B" comes before "a", and the duplicate "b" is kept. An object
    // or a missing array under "data" gives an empty list, and entries without a string id are
    // dropped, but one entry that is not an object empties the whole result.
    const std::vector<Case> cases{
        {"ids sorted", R"({"data":[{"id":"b"},{"id":"B"},{"id":"a"},{"id":"b"}]})", {"B", "a", "b", "b"}},
        {"data an object", R"({"data":{"id":"a"}})", {}},
        {"no data", R"({"models":[{"id":"a"}]})", {}},
        {"entries without a textual id are skipped", R"({"data":[{"id":"a"},{"name":"b"},{"id":7},{"id":null}]})",
            {"a"}},
        {"an entry that is not an object spoils the list", R"({"data":[{"id":"a"},"b"]})", {}},
    };
    for (const auto& c : cases) {
        server.reply(canned(200, c.reply));
        EXPECT_EQ(ServiceAccess::fetchModels(list(), std::nullopt, std::nullopt, session), c.ids) << c.name;
    }
}

TEST_F(ServiceAccessAtServer, FiltersWithTheSpec)
{
    // The include list keeps ids that contain "gpt" in any letter case, so "GPT-5" stays. The
    // exclude list then drops those containing "realtime" or "tts", and "o3" matches no include
    // term, which leaves two sorted ids.
    server.reply(canned(200,
        R"({"data":[{"id":"gpt-4o"},{"id":"gpt-4o-realtime"},{"id":"o3"},{"id":"GPT-5"},{"id":"gpt-4o-mini-tts"}]})"));
    EXPECT_EQ(ServiceAccess::fetchModels(
                  list("data", "id", {"gpt"}, {"realtime", "tts"}), std::nullopt, std::nullopt, session),
        (std::vector<std::string>{"GPT-5", "gpt-4o"}));
}

TEST_F(ServiceAccessAtServer, FetchFailures)
{
    ModelListSpec broken = list();
    // A list URL that does not parse throws badResponse("url") and sends nothing.
    broken.url = "::not a url";
    EXPECT_EQ(fetchFailure(broken), OrvaneError::badResponse("url"));
    EXPECT_EQ(server.requestCount(), 0u);

    server.reply(canned(200, "[1,2,3]"));
    // A JSON body that is not an object is refused, and the message gives its size: "[1,2,3]" is 7
    // bytes.
    EXPECT_EQ(fetchFailure(list()), OrvaneError::badResponse("not JSON, 7 bytes"));

    // Errors name the service, else the list's host.
    server.reply(canned(401, "{}"));
    // No new reply is queued between this fetch and the next, and both expect the 401 outcome.
    EXPECT_EQ(fetchFailure(list(), atServer(APIAccess::groq(), "/v1/models"), serviceKey),
        OrvaneError::invalidAPIKey("Groq"));
    // Without access there is no service name, so the error names the host of the list URL, here
    // the loopback address.
    EXPECT_EQ(fetchFailure(list()), OrvaneError::invalidAPIKey("127.0.0.1"));

    ModelListSpec closed = list();
    closed.url = LoopbackServer::closedPortURL() + "/api/tags";
    // A list on a closed port fails as a network error, the same kind validate reports.
    EXPECT_EQ(fetchFailure(closed).kind(), OrvaneError::Case::network);
}
