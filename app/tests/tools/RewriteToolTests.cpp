#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "app/tests/tools/ToolHarness.h"
#include "app/tools/RewriteTool.h"
#include "app/tools/ToolRun.h"
#include "core/common/Json.h"
#include "core/http/APIAccess.h"
#include "core/http/HTTPSession.h"
#include "core/rewrite/RewritePrompts.h"
#include "core/services/LLMCatalog.h"
#include "core/services/OllamaLLM.h"
#include "core/services/OpenAICompatibleLLM.h"
#include "core/tests/support/LoopbackServer.h"
#include "core/tests/support/TempFolder.h"

using namespace orvane;
using namespace orvane::CLITools;
using orvane::test::CannedReply;
using orvane::test::LoopbackServer;
using orvane::test::ReceivedRequest;
using orvane::test::TempFolder;
using orvane::test::ToolHarness;
using testing::ElementsAre;

namespace {

// A local model server on the loopback that answers each request with the
// next of its replies, and closes the connection on requests past them.
struct LocalModelServer {
    explicit LocalModelServer(bool ollama)
        : ollama(ollama)
    {
        server.handle([this](const ReceivedRequest&) {
            const std::lock_guard lock(mutex);
            if (next >= replies.size())
                return CannedReply{500, R"({"error":"no more replies"})", "application/json", {}};
            return replies[next++];
        });
    }

    // A reply with the given answer, cut off at the token limit or not.
    void answer(const std::string& text, bool truncated = false)
    {
        json::Value body;
        if (ollama) {
            body = json::Value{{"message", {{"role", "assistant"}, {"content", text}}}, {"done", true},
                {"done_reason", truncated ? "length" : "stop"}};
        } else {
            body = json::Value{{"choices",
                json::Value::array({{{"message", {{"role", "assistant"}, {"content", text}}},
                    {"finish_reason", truncated ? "length" : "stop"}}})}};
        }
        replies.push_back(CannedReply{200, body.dump(), "application/json", {}});
    }
    void fail(int status)
    {
        replies.push_back(CannedReply{status, R"({"error":"model not loaded"})", "application/json", {}});
    }

    std::shared_ptr<const LLMProvider> provider()
    {
        HTTPSession::Configuration configuration;
        configuration.requestTimeoutSeconds = 5;
        auto session = std::make_shared<const HTTPSession>(configuration);
        if (ollama)
            return std::make_shared<OllamaLLM>(server.baseURL(), session);
        APIAccess access = APIAccess::lmStudio();
        access.baseURL = server.url("/v1");
        return std::make_shared<OpenAICompatibleLLM>(
            "lmstudio", access, [] { return std::optional<std::string>(LLMCatalog::lmStudioKey); }, session);
    }

    // The JSON bodies the server received.
    std::vector<json::Value> bodies() const
    {
        std::vector<json::Value> result;
        for (const auto& request : server.requests())
            result.push_back(json::Value::parse(request.body));
        return result;
    }

    bool ollama;
    LoopbackServer server;
    std::mutex mutex;
    std::vector<CannedReply> replies;
    std::size_t next = 0;
};

Mode modeWith(std::string name, std::optional<std::string> provider, std::optional<std::string> model)
{
    Mode mode(Uuid::random(), std::move(name), Mode::Kind::rewrite, "Сделай текст вежливым.", false, std::nullopt,
        std::move(provider), std::move(model));
    return mode;
}

Arguments rewriteArgs(std::initializer_list<std::string> rest)
{
    Arguments arguments{"orvane"};
    arguments.insert(arguments.end(), rest);
    return arguments;
}

void run(ToolHarness& h, const Arguments& arguments)
{
    auto context = h.context();
    ManualMainThreadDispatcher main;
    Reporter reporter([] { return nullptr; }, main);
    ReportAccess reports{reporter, false, "", {}};
    runTool(choose(arguments), arguments, context, reports);
}

} // namespace

class RewriteTool : public testing::TestWithParam<bool> { };

TEST_P(RewriteTool, EveryVerdictAgainstALocalModelServer)
{
    const bool ollama = GetParam();
    const std::string providerID = ollama ? "ollama" : "lmstudio";
    LocalModelServer server(ollama);
    server.answer("Добрый день, коллеги!");
    server.answer("<transcript>\n\"Добрый день\"\n</transcript>");
    server.answer("Добрый день, колле", true);
    server.answer("   ");
    server.answer("Here's the corrected text: добрый день");
    server.fail(500);

    ToolHarness h;
    h.settings.modes.list.push_back(modeWith("Вежливо", providerID, "qwen2.5:7b"));
    h.settings.text.dictionary.addTerm("Orvane");
    h.providers[providerID] = server.provider();

    run(h, rewriteArgs({"--rewrite", "добрый день коллеги", "--mode", "Вежливо", "--runs", "6"}));

    const auto lines = h.lines();
    ASSERT_EQ(lines.size(), 10u) << h.output;
    EXPECT_EQ(lines[0], "model:   qwen2.5:7b  effort: low");
    EXPECT_EQ(lines[1], "input:   добрый день коллеги");
    EXPECT_EQ(lines[2], "answer:  Добрый день, коллеги!   [accept(\"Добрый день, коллеги!\")]");
    // The raw answer is shown, the verdict carries the cleaned one.
    EXPECT_EQ(lines[3], "answer:  <transcript>");
    EXPECT_EQ(lines[4], "\"Добрый день\"");
    EXPECT_EQ(lines[5], "</transcript>   [accept(\"Добрый день\")]");
    const std::string rest = h.output.substr(h.output.find("</transcript>   [accept"));
    EXPECT_NE(rest.find("answer:  Добрый день, колле   [reject(OrvaneCore.Guardrails.Rejection.truncated)]\n"),
        std::string::npos)
        << rest;
    EXPECT_NE(rest.find("answer:  " + std::string("   ") + "   [reject(OrvaneCore.Guardrails.Rejection.empty)]\n"),
        std::string::npos)
        << rest;
    EXPECT_NE(rest.find("answer:  Here's the corrected text: добрый день   "
                        "[reject(OrvaneCore.Guardrails.Rejection.answeredInsteadOfEditing)]\n"),
        std::string::npos)
        << rest;
    // A failed request is written and the runs go on to the end.
    EXPECT_EQ(h.output.back(), '\n');
    EXPECT_EQ(h.lines().back().rfind("❌ ", 0), 0u) << h.output;
    EXPECT_EQ(server.server.requestCount(), 6u);

    // Every request is the same: the mode's system text with the dictionary, the wrapped text, the token limit.
    const auto bodies = server.bodies();
    const std::string system
        = PromptBuilder::systemPrompt(h.settings.modes.list.back(), h.settings.text.dictionary.terms(), std::nullopt);
    for (const auto& body : bodies) {
        EXPECT_EQ(body["model"], "qwen2.5:7b");
        EXPECT_EQ(body["messages"][0]["content"], system);
        EXPECT_EQ(body["messages"][1]["content"], PromptBuilder::userMessage("добрый день коллеги"));
        if (ollama) {
            EXPECT_EQ(body["options"]["num_predict"], 256);
        }
        EXPECT_EQ(body, bodies.front());
    }
    EXPECT_NE(system.find("Orvane"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(OllamaAndLMStudio, RewriteTool, testing::Bool(),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "Ollama" : "LMStudio"; });

TEST(RewriteToolRuns, ZeroRunsWritesTheTwoLinesAndSendsNothing)
{
    LocalModelServer server(true);
    ToolHarness h;
    h.settings.modes.list.push_back(modeWith("Вежливо", "ollama", "llama3"));
    h.providers["ollama"] = server.provider();
    h.environment["ORVANE_EFFORT"] = "";

    run(h, rewriteArgs({"--rewrite", "текст", "--mode", "Вежливо", "--runs", "0"}));
    EXPECT_THAT(h.lines(), ElementsAre("model:   llama3  effort: ", "input:   текст"));
    EXPECT_EQ(server.server.requestCount(), 0u);
}

TEST(RewriteToolRuns, RunCountsOutsideTheRangeAreSaidAndBounded)
{
    struct Case {
        std::string value;
        std::size_t requests;
        std::string note;
    };
    const std::vector<Case> cases{
        {"-2", 0, "⚠️ --runs -2 is below 0: no request is sent"},
        {"2.0", 1, ""},
        {" 2", 1, ""},
    };
    for (const auto& c : cases) {
        LocalModelServer server(true);
        for (int i = 0; i < 3; ++i)
            server.answer("Готово.");
        ToolHarness h;
        h.settings.modes.list.push_back(modeWith("Вежливо", "ollama", "llama3"));
        h.providers["ollama"] = server.provider();
        run(h, rewriteArgs({"--rewrite", "готово", "--mode", "Вежливо", "--runs", c.value}));
        EXPECT_EQ(server.server.requestCount(), c.requests) << c.value;
        const auto lines = h.lines();
        ASSERT_FALSE(lines.empty());
        if (c.note.empty())
            EXPECT_EQ(lines.front(), "model:   llama3  effort: low") << c.value;
        else
            EXPECT_EQ(lines.front(), c.note) << c.value;
    }
}

TEST(RewriteToolModes, TheModeMustBeNamedExactly)
{
    for (const auto& arguments : {rewriteArgs({"--rewrite", "текст", "--mode", "вежливо"}),
             rewriteArgs({"--rewrite", "текст"}), rewriteArgs({"--rewrite", "текст", "--mode"})}) {
        ToolHarness h;
        h.settings.modes.list.push_back(modeWith("Вежливо", "ollama", "llama3"));
        run(h, arguments);
        EXPECT_THAT(h.lines(), ElementsAre("⚠️ --mode <name> is required"));
    }
}

TEST(RewriteToolModes, ProviderAndModelOfTheModeWinOverTheSettings)
{
    AppSettings settings;
    settings.ai.providerID = "anthropic";
    settings.ai.model = "claude-x";
    settings.modes.list.push_back(modeWith("Свой", "lmstudio", "qwen-local"));
    settings.modes.list.push_back(modeWith("Общий", std::nullopt, std::nullopt));

    auto own = std::get<RewriteRequest>(prepareRewrite("t", rewriteArgs({"--mode", "Свой"}), settings));
    EXPECT_EQ(own.providerID, "lmstudio");
    EXPECT_EQ(own.model, "qwen-local");
    auto shared = std::get<RewriteRequest>(prepareRewrite("t", rewriteArgs({"--mode", "Общий"}), settings));
    EXPECT_EQ(shared.providerID, "anthropic");
    EXPECT_EQ(shared.model, "claude-x");

    ToolHarness h;
    h.settings = settings;
    run(h, rewriteArgs({"--rewrite", "t", "--mode", "Свой"}));
    EXPECT_THAT(h.lines(), ElementsAre("❌ no provider"));
}

TEST(RewriteToolModes, AnInstructionFileReplacesTheInstructionWholeForThisRunOnly)
{
    TempFolder folder;
    const auto file = folder.path() / "instruction.txt";
    std::ofstream(file, std::ios::binary) << "  Только исправь опечатки.\n\n";
    AppSettings settings;
    settings.modes.list.push_back(modeWith("Вежливо", "ollama", "llama3"));

    auto replaced = std::get<RewriteRequest>(
        prepareRewrite("t", rewriteArgs({"--mode", "Вежливо", "--instruction-file", file.string()}), settings));
    EXPECT_EQ(replaced.mode.instruction, "  Только исправь опечатки.\n\n");
    EXPECT_EQ(settings.modes.list.back().instruction, "Сделай текст вежливым.");

    for (const std::string& unreadable : {(folder.path() / "missing.txt").string(), folder.path().string()}) {
        auto kept = std::get<RewriteRequest>(
            prepareRewrite("t", rewriteArgs({"--mode", "Вежливо", "--instruction-file", unreadable}), settings));
        EXPECT_EQ(kept.mode.instruction, "Сделай текст вежливым.") << unreadable;
    }
}

TEST(RewriteToolVerdicts, QuotedLiteralsEscapeAsInC)
{
    EXPECT_EQ(quotedLiteral("a\"b\\c\nd\re\tf"), R"("a\"b\\c\nd\re\tf")");
    EXPECT_EQ(verdictText(Guardrails::Verdict::accept("ок")), "accept(\"ок\")");
    EXPECT_EQ(verdictText(Guardrails::Verdict::reject(Guardrails::Rejection::answeredInsteadOfEditing)),
        "reject(OrvaneCore.Guardrails.Rejection.answeredInsteadOfEditing)");
}
