/*
 * Drives the three language-model clients against a LoopbackServer that records each request and
 * answers with canned or computed replies, then checks the JSON body, path and headers each client
 * builds and the LLMResult or OrvaneError it turns each reply into. The LLMClients fixture owns
 * one server and one HTTPSession, and its anthropic, openAI and ollama helpers point each client
 * at that server. ORVANE_EFFORT is unset for every test unless a test sets it through a nested
 * ScopedEnv. The failure helper turns a thrown OrvaneError into a value, so errors compare with
 * EXPECT_EQ. Key handling, status mapping, key leakage and cancellation are checked across clients
 * at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

#include "core/services/AnthropicLLM.h"
#include "core/services/OllamaLLM.h"
#include "core/services/OpenAICompatibleLLM.h"
#include "core/common/CoreLog.h"
#include "core/common/Json.h"
#include "core/common/OrvaneError.h"
#include "core/tests/support/LoopbackServer.h"
#include "core/tests/support/ScopedEnv.h"

using namespace orvane;
using orvane::test::canned;
using orvane::test::CannedReply;
using orvane::test::LoopbackServer;

namespace {

// Default key for every client; the remote-failure and key-leak tests search error texts and
// captured log output for this exact string.
const std::string secretKey = "sk-test-4f9c1e";

using test::ScopedEnv;

// Collects every core log line written while it lives.
class LogCapture {
public:
    // Installing the sink in the constructor means every core log line from then on, on any
    // thread, lands in text_.
    LogCapture()
    {
        // The sink can run on the threads that perform requests, so each append is serialised by
        // mutex_; every line is stored with a trailing newline.
        CoreLog::setSink([this](CoreLog::Level, std::string_view line) {
            std::lock_guard lock(mutex_);
            text_ += std::string(line) + "\n";
        });
    }
    // Clearing the sink is required because the lambda captures this; a sink left installed would
    // write into a destroyed LogCapture.
    ~LogCapture() { CoreLog::setSink({}); }
    // Returns a copy taken under the lock, so a test may read while other threads still log.
    std::string text() const
    {
        std::lock_guard lock(mutex_);
        return text_;
    }

private:
    // Mutable so the const text() can still lock it.
    mutable std::mutex mutex_;
    std::string text_;
};

// Wraps a fixed optional key into a KeyProvider; std::nullopt stands for no stored key and "" for
// an empty one, and the tests expect both to be treated as missing.
KeyProvider fixedKey(std::optional<std::string> key)
{
    return [key] { return key; };
}

// Parses the recorded request body so the tests compare JSON values, not raw text.
json::Value bodyOf(const orvane::test::ReceivedRequest& request)
{
    return json::parse(request.body);
}

// A loopback port with nothing listening, on an address that is not written as this machine.
std::string unreachableRemoteBase()
{
    // closedPortURL gives a loopback port with nothing listening; only its port is reused here.
    const std::string closed = LoopbackServer::closedPortURL();
    return "http://127.0.0.2" + closed.substr(closed.rfind(':')) + "/v1";
}

// Same closed port under its own host plus /v1, which isOnThisMac accepts as local, as the LM
// Studio test asserts.
std::string closedLocalBase()
{
    return LoopbackServer::closedPortURL() + "/v1";
}

// Calls complete with fixed prompts and returns the OrvaneError it throws; the default stop_token
// has no stop source, so it never cancels.
OrvaneError failure(
    const LLMProvider& provider, const std::string& model = "m", int maxTokens = 300, std::stop_token stop = {})
{
    try {
        provider.complete("system", "user", model, maxTokens, stop);
    } catch (const OrvaneError& error) {
        return error;
    }
    // A call that returns records a test failure and hands back a placeholder error, which then
    // also fails the caller's comparison.
    ADD_FAILURE() << "the call succeeded";
    return OrvaneError::badResponse("no error");
}

class LLMClients : public ::testing::Test {
protected:
    LoopbackServer server;
    std::shared_ptr<const HTTPSession> session = std::make_shared<HTTPSession>();
    // Unsets ORVANE_EFFORT for the fixture's lifetime so a value in the surrounding environment
    // cannot change the expected bodies.
    ScopedEnv noEffort{"ORVANE_EFFORT", nullptr};

    // Keeps every other setting of the given APIAccess and only redirects its base URL to the
    // loopback server under /v1, so paths read /v1/messages or /v1/chat/completions.
    APIAccess atServer(APIAccess access) const
    {
        access.baseURL = server.url("/v1");
        return access;
    }
    AnthropicLLM anthropic(KeyProvider key = fixedKey(secretKey)) const
    {
        return AnthropicLLM(std::move(key), session, atServer(APIAccess::anthropic()));
    }
    OpenAICompatibleLLM openAI(
        std::string id = "openai", APIAccess access = APIAccess::openAI(), KeyProvider key = fixedKey(secretKey)) const
    {
        return OpenAICompatibleLLM(std::move(id), atServer(std::move(access)), std::move(key), session);
    }
    // Ollama takes the bare server URL and no key provider; its requests go to /api/chat.
    OllamaLLM ollama() const { return OllamaLLM(server.baseURL(), session); }
};

} // namespace

// Anthropic

TEST_F(LLMClients, AnthropicSendsTheCatchAllRuleWithLowEffort)
{
    // The text carries leading and trailing spaces to show that complete returns the block text
    // untrimmed.
    server.reply(canned(200, R"({"content":[{"type":"text","text":" Привет. "}],"stop_reason":"end_turn"})"));
    const LLMResult result = anthropic().complete("Системный", "Текст", "claude-haiku-5-5", 300);
    // The second LLMResult field marks a reply cut at the token limit; end_turn leaves it false.
    EXPECT_EQ(result, (LLMResult{" Привет. ", false}));

    const auto request = server.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v1/messages");
    EXPECT_EQ(request.header("x-api-key"), secretKey);
    EXPECT_EQ(request.header("anthropic-version"), "2023-06-01");
    EXPECT_EQ(request.header("content-type"), "application/json");
    // The key travels only in x-api-key; no Authorization header is sent.
    EXPECT_EQ(request.headerCount("Authorization"), 0u);
    // max_tokens is 4096 although 300 was asked for: the catch-all rule raises the request to its
    // 4096 minimum, and with ORVANE_EFFORT unset the rule's effort low is sent.
    EXPECT_EQ(bodyOf(request), json::parse(R"({
        "model": "claude-haiku-5-5",
        "max_tokens": 4096,
        "system": "Системный",
        "messages": [{"role": "user", "content": "Текст"}],
        "output_config": {"effort": "low"}
    })"));
}

TEST_F(LLMClients, AnthropicEffortComesFromTheEnvironmentWhenSet)
{
    server.reply(canned(200, R"({"content":[{"type":"text","text":"ok"}]})"));
    // The same reply serves both calls; an empty ORVANE_EFFORT is passed through as an empty
    // effort instead of falling back to low.
    for (const char* value : {"high", ""}) {
        ScopedEnv effort("ORVANE_EFFORT", value);
        anthropic().complete("s", "u", "claude-sonnet-5-5", 300);
        EXPECT_EQ(bodyOf(server.lastRequest())["output_config"], json::Value({{"effort", value}}));
    }
}

TEST_F(LLMClients, AnthropicOlderModelsSendTemperatureAndNoEffort)
{
    server.reply(canned(200, R"({"content":[{"type":"text","text":"ok"}]})"));
    // Set here to show that older models ignore it.
    ScopedEnv effort("ORVANE_EFFORT", "high");
    anthropic().complete("s", "u", "claude-3-5-haiku-latest", 300);
    // The classic rule applies: temperature 0.2, no output_config, and max_tokens stays 300
    // because its minimum is 0.
    EXPECT_EQ(bodyOf(server.lastRequest()), json::parse(R"({
        "model": "claude-3-5-haiku-latest",
        "max_tokens": 300,
        "system": "s",
        "messages": [{"role": "user", "content": "u"}],
        "temperature": 0.2
    })"));
}

TEST_F(LLMClients, AnthropicReadsTheFirstTextBlock)
{
    struct Case {
        const char* name;
        std::string reply;
        LLMResult result;
    };
    // Only the first block of type text is read, blocks of other types before it are skipped, only
    // the string max_tokens marks truncation, and an empty text is a valid answer.
    const std::vector<Case> cases{
        {"a block of another type first",
            R"({"content":[{"type":"thinking","thinking":"hm"},{"type":"text","text":"second"}],"stop_reason":"end_turn"})",
            {"second", false}},
        {"stopped at the limit", R"({"content":[{"type":"text","text":"cut"}],"stop_reason":"max_tokens"})",
            {"cut", true}},
        {"no stop reason", R"({"content":[{"type":"text","text":"x"}]})", {"x", false}},
        {"a stop reason that is not text", R"({"content":[{"type":"text","text":"x"}],"stop_reason":1})", {"x", false}},
        {"an empty answer is no failure here", R"({"content":[{"type":"text","text":""}]})", {"", false}},
    };
    for (const auto& c : cases) {
        server.reply(canned(200, c.reply));
        EXPECT_EQ(anthropic().complete("s", "u", "claude-haiku-5-5", 300), c.result) << c.name;
    }
}

TEST_F(LLMClients, AnthropicWithoutAUsableTextBlockFails)
{
    struct Case {
        const char* name;
        std::string reply;
        std::string what;
    };
    // A refusal gets its own message; any non-object in the content list fails the whole reply
    // even when a usable text block precedes it.
    const std::vector<Case> cases{
        {"refused", R"({"content":[],"stop_reason":"refusal"})", "model refused"},
        {"no content", R"({"stop_reason":"end_turn"})", "no text block"},
        {"content not a list", R"({"content":{"type":"text","text":"x"}})", "no text block"},
        {"a list holding a non-object", R"({"content":[{"type":"text","text":"x"},3]})", "no text block"},
        {"no block of type text", R"({"content":[{"type":"tool_use"}],"stop_reason":"tool_use"})", "no text block"},
        {"the first text block has no text; later ones are not searched",
            R"({"content":[{"type":"text","text":5},{"type":"text","text":"later"}]})", "no text block"},
    };
    for (const auto& c : cases) {
        server.reply(canned(200, c.reply));
        EXPECT_EQ(failure(anthropic(), "claude-haiku-5-5"), OrvaneError::badResponse(c.what)) << c.name;
    }
}

// OpenAI-compatible

TEST_F(LLMClients, OpenAIReasoningModelsSendEffortAndNoTemperature)
{
    server.reply(
        canned(200, R"({"choices":[{"message":{"role":"assistant","content":"Готово"},"finish_reason":"stop"}]})"));
    ScopedEnv effort("ORVANE_EFFORT", "high");
    // gpt-5-mini raises max_completion_tokens from 300 to its 2048 minimum, and reasoning_effort
    // stays low although ORVANE_EFFORT is high, unlike the Anthropic client.
    const LLMResult result = openAI().complete("Системный", "Текст", "gpt-5-mini", 300);
    EXPECT_EQ(result, (LLMResult{"Готово", false}));

    const auto request = server.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v1/chat/completions");
    // This client sends the key as a Bearer token in Authorization.
    EXPECT_EQ(request.header("Authorization"), "Bearer " + secretKey);
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(bodyOf(request), json::parse(R"({
        "model": "gpt-5-mini",
        "messages": [{"role": "system", "content": "Системный"}, {"role": "user", "content": "Текст"}],
        "max_completion_tokens": 2048,
        "reasoning_effort": "low"
    })"));
}

TEST_F(LLMClients, OpenAIBodiesFollowThePerModelRules)
{
    // One canned reply answers every call in the loop until replaced.
    server.reply(canned(200, R"({"choices":[{"message":{"content":"ok"}}]})"));
    struct Case {
        std::string id;
        APIAccess access;
        std::string model;
        int maxTokens;
        std::string expectedRules;
    };
    // Worked examples: gpt-5 keeps 3000 because it exceeds the 2048 minimum, openai/gpt-oss-20b on
    // Groq raises 300 to 1024 and sends both temperature and effort, and chat-latest sends only
    // its token field.
    const std::vector<Case> cases{
        {"openai", APIAccess::openAI(), "gpt-4o", 300, R"({"max_completion_tokens":300,"temperature":0.2})"},
        {"openai", APIAccess::openAI(), "gpt-6-luna", 300,
            R"({"max_completion_tokens":300,"reasoning_effort":"none"})"},
        {"openai", APIAccess::openAI(), "gpt-5", 3000, R"({"max_completion_tokens":3000,"reasoning_effort":"low"})"},
        {"openai", APIAccess::openAI(), "chat-latest", 300, R"({"max_completion_tokens":2048})"},
        {"groq", APIAccess::groq(), "openai/gpt-oss-20b", 300,
            R"({"max_tokens":1024,"temperature":0.2,"reasoning_effort":"low"})"},
        {"groq", APIAccess::groq(), "llama-3.3-70b", 300, R"({"max_tokens":300,"temperature":0.2})"},
        {"lmstudio", APIAccess::lmStudio(), "local-model", 300, R"({"max_tokens":300,"temperature":0.2})"},
    };
    for (const auto& c : cases) {
        openAI(c.id, c.access).complete("s", "u", c.model, c.maxTokens);
        // Each row lists only the rule fields; model and the two messages are added so the whole
        // body is compared.
        json::Value expected = json::parse(c.expectedRules);
        expected["model"] = c.model;
        expected["messages"] = json::parse(R"([{"role":"system","content":"s"},{"role":"user","content":"u"}])");
        EXPECT_EQ(bodyOf(server.lastRequest()), expected) << c.id << " " << c.model;
    }
}

TEST_F(LLMClients, OpenAIReadsTheFirstChoice)
{
    struct Case {
        const char* name;
        std::string reply;
        std::optional<LLMResult> result; // absent: fails with the missing-content error
    };
    // Only choices[0] is read, finish_reason length marks truncation, and every malformed shape,
    // including null or non-string content, ends in the one missing-content error.
    const std::vector<Case> cases{
        {"stopped at the limit", R"({"choices":[{"message":{"content":"cut"},"finish_reason":"length"}]})",
            LLMResult{"cut", true}},
        {"other finish reason", R"({"choices":[{"message":{"content":"x"},"finish_reason":"stop"}]})",
            LLMResult{"x", false}},
        {"only the first choice counts",
            R"({"choices":[{"message":{"content":"a"}},{"message":{"content":"b"},"finish_reason":"length"}]})",
            LLMResult{"a", false}},
        {"no choices", R"({"id":"x"})", std::nullopt},
        {"empty choices", R"({"choices":[]})", std::nullopt},
        {"a choice that is not an object", R"({"choices":["x"]})", std::nullopt},
        {"message not an object", R"({"choices":[{"message":"x"}]})", std::nullopt},
        {"null content", R"({"choices":[{"message":{"content":null}}]})", std::nullopt},
        {"content not text", R"({"choices":[{"message":{"content":[{"type":"text"}]}}]})", std::nullopt},
    };
    for (const auto& c : cases) {
        server.reply(canned(200, c.reply));
        if (c.result)
            EXPECT_EQ(openAI().complete("s", "u", "gpt-4o", 300), *c.result) << c.name;
        else
            EXPECT_EQ(failure(openAI()), OrvaneError::badResponse("missing choices[0].message.content")) << c.name;
    }
}

TEST_F(LLMClients, ALocalServerThatIsNotRunningIsReportedAsSuch)
{
    for (const std::string& base : {closedLocalBase(), "http://localhost" + closedLocalBase().substr(16)}) {
        APIAccess lmStudio = APIAccess::lmStudio();
        lmStudio.baseURL = base;
        ASSERT_TRUE(lmStudio.isOnThisMac()) << base;
        const OpenAICompatibleLLM client("lmstudio", lmStudio, fixedKey("qx-nopald"), session);
        // A refused connection to a local address is reported as the named service not running
        // instead of a network error.
        EXPECT_EQ(failure(client, "local-model"), OrvaneError::serviceNotRunning("LM Studio")) << base;
    }
}

TEST_F(LLMClients, ARemoteTransportFailureStaysANetworkError)
{
    APIAccess groq = APIAccess::groq();
    // A closed port on a host that is not local, so the connection fails before any reply.
    groq.baseURL = unreachableRemoteBase();
    ASSERT_FALSE(groq.isOnThisMac());
    const OrvaneError error = failure(OpenAICompatibleLLM("groq", groq, fixedKey(secretKey), session));
    EXPECT_EQ(error.kind(), OrvaneError::Case::network) << error.logText();
    // The network error's message must not contain the key.
    EXPECT_EQ(error.message().find(secretKey), std::string::npos);
}

TEST_F(LLMClients, ALocalServerThatAnswersWithAnErrorKeepsThatError)
{
    // A local server that answers with a status is running, so its 500 and error.message come back
    // as a server error.
    server.reply(canned(500, R"({"error":{"message":"model not loaded"}})"));
    APIAccess lmStudio = APIAccess::lmStudio();
    lmStudio.baseURL = server.url("/v1");
    const OpenAICompatibleLLM client("lmstudio", lmStudio, fixedKey("qx-nopald"), session);
    EXPECT_EQ(failure(client, "local-model"), OrvaneError::server("LM Studio", 500, "model not loaded"));
}

// Ollama

TEST_F(LLMClients, OllamaSendsItsFixedOptionsWithoutKeyOrMinimum)
{
    server.reply(canned(200, R"({"message":{"role":"assistant","content":"Готово"},"done_reason":"stop"})"));
    ScopedEnv effort("ORVANE_EFFORT", "high");
    // num_predict stays 10: Ollama gets the asked limit with no minimum, plus fixed think false
    // and temperature 0.2 whatever ORVANE_EFFORT says.
    EXPECT_EQ(ollama().complete("Системный", "Текст", "qwen3:8b", 10), (LLMResult{"Готово", false}));

    const auto request = server.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/chat");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.headerCount("Authorization"), 0u);
    EXPECT_EQ(bodyOf(request), json::parse(R"({
        "model": "qwen3:8b",
        "stream": false,
        "think": false,
        "keep_alive": "10m",
        "options": {"temperature": 0.2, "num_predict": 10},
        "messages": [{"role": "system", "content": "Системный"}, {"role": "user", "content": "Текст"}]
    })"));
}

TEST_F(LLMClients, OllamaReadsTheMessage)
{
    server.reply(canned(200, R"({"message":{"content":"cut"},"done_reason":"length"})"));
    EXPECT_EQ(ollama().complete("s", "u", "m", 300), (LLMResult{"cut", true}));
    // No message, a message that is not an object, and null content all give the same error.
    for (const char* reply : {R"({"done":true})", R"({"message":"x"})", R"({"message":{"content":null}})"}) {
        server.reply(canned(200, reply));
        EXPECT_EQ(failure(ollama()), OrvaneError::badResponse("missing message.content")) << reply;
    }
}

TEST_F(LLMClients, OllamaNotRunningIsReportedAsSuchWhateverTheHost)
{
    // Unlike the OpenAI-compatible client, a transport failure to a local or a remote host alike
    // becomes Ollama not running.
    for (const std::string& base : {LoopbackServer::closedPortURL(), unreachableRemoteBase()})
        EXPECT_EQ(failure(OllamaLLM(base, session)), OrvaneError::serviceNotRunning("Ollama")) << base;
}

TEST_F(LLMClients, OllamaStatusErrorsStayThemselves)
{
    // Ollama's error field is a plain string, not an object, and is still carried into the server
    // error with the status.
    server.reply(canned(404, R"({"error":"model \"qwen3:8b\" not found"})"));
    EXPECT_EQ(failure(ollama()), OrvaneError::server("Ollama", 404, "model \"qwen3:8b\" not found"));
}

TEST_F(LLMClients, SeveralCallsMayRunAtOnceOnOneClient)
{
    // The reply is computed per request from the user message, so each caller can check it got its
    // own answer.
    server.handle([](const orvane::test::ReceivedRequest& request) {
        const json::Value body = json::parse(request.body);
        const std::string user = body["messages"][1]["content"];
        return canned(200, json::dump({{"message", {{"content", user + "!"}}}}));
    });
    const OllamaLLM client = ollama();
    std::vector<std::future<LLMResult>> calls;
    // Six calls run at once on one const client; i is captured by value and client by reference,
    // which stays valid because every future is waited on below.
    for (int i = 0; i < 6; ++i)
        calls.push_back(
            std::async(std::launch::async, [&client, i] { return client.complete("s", std::to_string(i), "m", 100); }));
    // Each future must return its own number plus "!", so replies are not crossed between
    // concurrent calls.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(calls[i].get().text, std::to_string(i) + "!");
}

// Shared behaviour

TEST_F(LLMClients, AMissingOrEmptyKeyFailsBeforeAnyRequest)
{
    // Both an absent and an empty key fail with noAPIKey named after the service.
    for (const std::optional<std::string>& key : {std::optional<std::string>(), std::optional<std::string>("")}) {
        EXPECT_EQ(failure(anthropic(fixedKey(key))), OrvaneError::noAPIKey("Anthropic"));
        EXPECT_EQ(failure(openAI("openai", APIAccess::openAI(), fixedKey(key))), OrvaneError::noAPIKey("OpenAI"));
        EXPECT_EQ(failure(openAI("groq", APIAccess::groq(), fixedKey(key))), OrvaneError::noAPIKey("Groq"));
    }
    // A KeyProvider holding no callable is treated as no key.
    EXPECT_EQ(failure(anthropic(KeyProvider{})), OrvaneError::noAPIKey("Anthropic"));
    // No request reached the server, so the key is checked before anything is sent.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(LLMClients, TheKeyIsReadAtEveryCall)
{
    server.reply(canned(200, R"({"choices":[{"message":{"content":"ok"}}]})"));
    auto current = std::make_shared<std::string>("first");
    // The provider reads the shared string when called, so changing it between calls shows when
    // the key is fetched.
    const OpenAICompatibleLLM client = openAI("openai", APIAccess::openAI(), [current] { return *current; });
    client.complete("s", "u", "gpt-4o", 300);
    *current = "second";
    client.complete("s", "u", "gpt-4o", 300);
    // Both requests carry the key current at their call, so it is not cached at construction.
    ASSERT_EQ(server.requestCount(), 2u);
    EXPECT_EQ(server.requests()[0].header("Authorization"), "Bearer first");
    EXPECT_EQ(server.requests()[1].header("Authorization"), "Bearer second");
}

TEST_F(LLMClients, StatusesMapToErrorsCarryingTheServiceName)
{
    struct Case {
        CannedReply reply;
        OrvaneError anthropicError;
        OrvaneError groqError;
    };
    // 401, 402 and 429 map to dedicated errors carrying only the service name; any other status,
    // such as 529, becomes a server error with the status and error.message.
    const std::vector<Case> cases{
        {canned(401, R"({"error":{"message":"invalid x-api-key"}})"), OrvaneError::invalidAPIKey("Anthropic"),
            OrvaneError::invalidAPIKey("Groq")},
        {canned(402, "{}"), OrvaneError::outOfCredits("Anthropic"), OrvaneError::outOfCredits("Groq")},
        {canned(429, R"({"error":{"message":"slow down"}})"), OrvaneError::rateLimited("Anthropic"),
            OrvaneError::rateLimited("Groq")},
        {canned(529, R"({"error":{"message":"Overloaded"}})"), OrvaneError::server("Anthropic", 529, "Overloaded"),
            OrvaneError::server("Groq", 529, "Overloaded")},
    };
    for (const auto& c : cases) {
        server.reply(c.reply);
        EXPECT_EQ(failure(anthropic()), c.anthropicError) << c.reply.status;
        EXPECT_EQ(failure(openAI("groq", APIAccess::groq())), c.groqError) << c.reply.status;
    }
}

TEST_F(LLMClients, AReplyThatIsNotAJSONObjectIsABadResponse)
{
    server.reply(canned(200, "[1,2]"));
    // 5 bytes is the length of "[1,2]": a valid JSON array still counts as not JSON because an
    // object is required.
    EXPECT_EQ(failure(anthropic()), OrvaneError::badResponse("not JSON, 5 bytes"));
    EXPECT_EQ(failure(openAI()), OrvaneError::badResponse("not JSON, 5 bytes"));
    server.reply(canned(200, "<html>", "text/html"));
    // Ollama fails the same way on "<html>", 6 bytes.
    EXPECT_EQ(failure(ollama()), OrvaneError::badResponse("not JSON, 6 bytes"));
}

TEST_F(LLMClients, NoKeyReachesAnErrorTextOrALogLine)
{
    // Installed before any call so log lines written while handling the failures are captured.
    LogCapture log;
    // A service that echoes what it was sent in its error body.
    server.handle([](const orvane::test::ReceivedRequest& request) {
        // Echoes whichever header carries the key back inside the error message.
        const std::string echoed = request.header("x-api-key").value_or(request.header("Authorization").value_or(""));
        return canned(500, R"({"error":{"message":"bad key )" + echoed + R"("}})");
    });
    // The echoed key must not survive into what(), message() or the captured log.
    for (const OrvaneError& error : {failure(anthropic()), failure(openAI())}) {
        EXPECT_EQ(error.kind(), OrvaneError::Case::server);
        EXPECT_EQ(std::string(error.what()).find(secretKey), std::string::npos) << error.what();
        EXPECT_EQ(error.message().find(secretKey), std::string::npos) << error.message();
    }
    EXPECT_EQ(log.text().find(secretKey), std::string::npos);
}

TEST_F(LLMClients, CancellingTheCallerStopsTheRequestInFlight)
{
    // Replies are held, so the request stays open until cancelled.
    server.holdReplies();
    std::stop_source stop;
    const AnthropicLLM client = anthropic();
    auto call
        = std::async(std::launch::async, [&] { return failure(client, "claude-haiku-5-5", 300, stop.get_token()); });
    // Waiting for the request makes the stop land while it is in flight, not before it is sent.
    ASSERT_TRUE(server.waitForRequests(1));
    stop.request_stop();
    // The bounded wait turns a client that ignores the stop token into a failure instead of a
    // hang.
    ASSERT_EQ(call.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(call.get(), OrvaneError::cancelled());
    // Releases the held reply so the server is not left waiting.
    server.releaseReplies();
}
