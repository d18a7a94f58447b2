/*
 * Tests ModeProcessing::run through a fixture whose services are fakes: readiness answers from a
 * set of ready provider ids, the provider factory builds providers that only carry their id, and
 * the rewrite service records each call and returns a chosen outcome. Each test checks what
 * reaches the result's issues, the captured log, the filed reports and the willRunAI callback,
 * including the once-per-mode notice that no AI provider is set up.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/dictation/ModeProcessing.h"
#include "app/tests/dictation/LogCapture.h"
#include "app/tests/dictation/TranscriptionFakes.h"
#include "core/diagnostics/Log.h"
#include "core/services/ModelChoice.h"

#include <algorithm>
#include <set>

namespace orvane {
namespace {

using test::FiledReports;
using testing::ElementsAre;
using testing::IsEmpty;

// Its complete() answers with a fixed failure text; the faked rewrite service never calls it, so
// only id() matters.
class NamedProvider final : public LLMProvider {
public:
    explicit NamedProvider(std::string id)
        : id_(std::move(id))
    {
    }
    std::string id() const override { return id_; }
    LLMResult complete(const std::string&, const std::string&, const std::string&, int, std::stop_token) const override
    {
        return {"не должен вызываться", false};
    }

private:
    std::string id_;
};

// One call of the faked rewrite service, with the provider reduced to its id.
struct RewriteCall {
    std::string providerID; // "" without a provider
    std::string model;
    std::string transcript;
    std::optional<std::string> appName;
    double timeout = 0;
};

struct ModeProcessingTest : testing::Test {
    ModeProcessingTest()
    {
        settings.ai.providerID = "anthropic";
        settings.ai.timeoutSeconds = 8;
        // Records every id asked about, so tests can check which provider was consulted.
        services.readiness = [this](std::string_view id) {
            askedReadiness.emplace_back(id);
            return LLMReadiness{ready.contains(std::string(id)), ""};
        };
        services.provider = [](std::string_view id) { return std::make_shared<NamedProvider>(std::string(id)); };
        services.reports = filed.sink();
        services.rewrite = [this](std::shared_ptr<const LLMProvider> provider, const std::string& model, const Mode&,
                               const std::string& transcript, const std::vector<std::string>&,
                               const std::optional<std::string>& appName, double timeout, std::stop_token) {
            calls.push_back({provider ? provider->id() : "", model, transcript, appName, timeout});
            // With no provider the text comes back unchanged with aiNotConfigured; otherwise the
            // test's answer is used, or a successful rewrite when none is set.
            if (!provider)
                return RewriteRunner::Outcome{transcript, false, TextIssue::aiNotConfigured()};
            return answer ? *answer : RewriteRunner::Outcome{"Переписано.", true, std::nullopt};
        };
    }

    static Mode rewriteMode(std::string name)
    {
        // A fresh random id for each mode keeps ModeProcessing::toldNoAI, which is keyed by mode
        // id, from carrying over from one test to another.
        return Mode(Uuid::random(), std::move(name), Mode::Kind::rewrite, "Сделай письмо", false);
    }

    StepPipeline::Result run(const Mode& mode, const std::string& text = "привет как дела")
    {
        // Every run passes the app name Почта and counts each call of willRunAI.
        return ModeProcessing::run(text, mode, std::string("Почта"), settings, services, [this] { ++willRunAI; });
    }

    static bool hasNotConfigured(const StepPipeline::Result& result)
    {
        return std::any_of(result.issues.begin(), result.issues.end(),
            [](const TextIssue& issue) { return issue.kind() == TextIssue::Case::aiNotConfigured; });
    }

    AppSettings settings;
    ModeProcessing::Services services;
    std::set<std::string> ready;
    std::vector<std::string> askedReadiness;
    std::optional<RewriteRunner::Outcome> answer;
    std::vector<RewriteCall> calls;
    int willRunAI = 0;
    FiledReports filed;
    test::LogCapture log;
};

TEST_F(ModeProcessingTest, VoiceModeWithoutProviderHearsOfItOnceButTheLogEveryTime)
{
    const Mode mode = rewriteMode("Письмо");
    const std::string line = "ИИ-провайдер anthropic не настроен — шаг ИИ в режиме «Письмо» пропущен";

    // Only the first run of a voice mode carries the issue; later runs drop it, yet each run logs
    // the same INFO line and none of them files a report.
    EXPECT_TRUE(hasNotConfigured(run(mode)));
    EXPECT_TRUE(ModeProcessing::toldNoAI(mode.id));
    EXPECT_FALSE(hasNotConfigured(run(mode)));
    EXPECT_FALSE(hasNotConfigured(run(mode)));

    EXPECT_THAT(log.leveled(), ElementsAre("INFO " + line, "INFO " + line, "INFO " + line));
    EXPECT_THAT(filed.entries, IsEmpty());
    EXPECT_EQ(willRunAI, 0);
    EXPECT_THAT(calls, IsEmpty()); // without a provider no language model is asked
}

TEST_F(ModeProcessingTest, SelectionModeHearsOfTheMissingProviderEveryTime)
{
    Mode mode = rewriteMode("Выделение");
    // Selection input gets the issue on every run and is never remembered as told.
    mode.input = Mode::Input::selection;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(hasNotConfigured(run(mode))) << i;
    EXPECT_FALSE(ModeProcessing::toldNoAI(mode.id));
}

TEST_F(ModeProcessingTest, EachVoiceModeHearsOfTheSameMissingProviderOnce)
{
    const Mode first = rewriteMode("Первый");
    const Mode second = rewriteMode("Второй");
    // The memory is kept per mode: a second mode still hears once of the same missing provider.
    EXPECT_TRUE(hasNotConfigured(run(first)));
    EXPECT_TRUE(hasNotConfigured(run(second)));
    EXPECT_FALSE(hasNotConfigured(run(first)));
    EXPECT_FALSE(hasNotConfigured(run(second)));
}

TEST_F(ModeProcessingTest, RawModeNeverMentionsTheProviderNorCallsWillRunAI)
{
    const Mode raw(Uuid::random(), "Как есть", Mode::Kind::raw, "", false);
    const auto result = run(raw);
    EXPECT_THAT(result.issues, IsEmpty());
    EXPECT_FALSE(result.usedAI);
    EXPECT_THAT(log.lines(), IsEmpty());
    EXPECT_EQ(willRunAI, 0);
    EXPECT_THAT(calls, IsEmpty());
}

TEST_F(ModeProcessingTest, ReadyProviderRewritesAfterTheTextStepsAndCallsWillRunAIOnce)
{
    ready.insert("anthropic");
    const Mode mode = rewriteMode("Письмо");
    const auto result = run(mode, "ну привет как дела");

    EXPECT_EQ(willRunAI, 1);
    EXPECT_EQ(result.text, "Переписано.");
    EXPECT_TRUE(result.usedAI);
    ASSERT_EQ(calls.size(), 1u);
    // beforeAI is the text handed to the rewrite after the earlier text steps ran, and willRunAI
    // fired once before that call.
    EXPECT_EQ(result.beforeAI, calls[0].transcript); // what the earlier text steps made of it
    EXPECT_EQ(calls[0].providerID, "anthropic");
    EXPECT_EQ(calls[0].model, ModelChoice::aiModel(settings, std::string("anthropic")));
    EXPECT_EQ(calls[0].appName, "Почта");
    EXPECT_EQ(calls[0].timeout, 8);
    EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(ModeProcessingTest, LateAnswerIsLoggedWithWholeSecondsAndReportedAsAWarning)
{
    ready.insert("anthropic");
    settings.ai.timeoutSeconds = 8.9;
    answer = RewriteRunner::Outcome{"привет как дела", false, TextIssue::aiTimedOut()};

    run(rewriteMode("Письмо"));
    // A timeout of 8.9 seconds is logged as 8, the whole seconds; the report is a warning in group
    // ai-step, filed once per launch.
    const std::string line = "ИИ-шаг (anthropic) не ответил за 8 с";
    EXPECT_THAT(log.leveled(), ElementsAre("WARN " + line));
    EXPECT_THAT(filed.entries,
        ElementsAre(
            FiledReports::Entry{"report", line, Reporter::Level::warning, "ai-step", ReportPolicy::oncePerLaunch}));
}

TEST_F(ModeProcessingTest, GuardrailRejectionsAndFailuresNameTheirCase)
{
    ready.insert("anthropic");
    const OrvaneError failure = OrvaneError::server("Anthropic", 529, "overloaded");
    const struct {
        TextIssue issue;
        std::string line;
    } cases[] = {
        {TextIssue::aiRejected(Guardrails::Rejection::answeredInsteadOfEditing),
            "Ответ ИИ (anthropic) отброшен проверкой: answeredInsteadOfEditing"},
        {TextIssue::aiRejected(Guardrails::Rejection::truncated), "Ответ ИИ (anthropic) отброшен проверкой: truncated"},
        {TextIssue::aiRejected(Guardrails::Rejection::empty), "Ответ ИИ (anthropic) отброшен проверкой: empty"},
        {TextIssue::aiFailed(failure), "ИИ-шаг (anthropic) не удался: " + Log::describe(failure)},
    };
    for (const auto& c : cases) {
        // The fixture lives across the loop, so the log and the reports are cleared for each case.
        log.clear();
        filed.entries.clear();
        answer = RewriteRunner::Outcome{"привет", false, c.issue};
        const auto result = run(rewriteMode("Письмо"));
        EXPECT_THAT(result.issues, ElementsAre(c.issue));
        EXPECT_THAT(log.leveled(), ElementsAre("WARN " + c.line));
        ASSERT_EQ(filed.entries.size(), 1u);
        EXPECT_EQ(filed.entries[0].message, c.line);
        EXPECT_EQ(filed.entries[0].group, "ai-step");
    }
}

TEST_F(ModeProcessingTest, ModesOwnProviderAndModelAreUsedAndNamed)
{
    settings.ai.providerID = "openai";
    Mode mode = rewriteMode("Свой");
    mode.llmProviderID = "ollama";
    mode.llmModel = "llama3";
    ready.insert("ollama");
    answer = RewriteRunner::Outcome{"привет", false, TextIssue::aiTimedOut()};

    run(mode);
    // Only the mode's own provider ollama is checked for readiness; the settings' openai is never
    // asked, and the log line names ollama.
    EXPECT_THAT(askedReadiness, ElementsAre("ollama"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].providerID, "ollama");
    EXPECT_EQ(calls[0].model, "llama3");
    EXPECT_THAT(log.lines(), ElementsAre("ИИ-шаг (ollama) не ответил за 8 с"));
}

TEST_F(ModeProcessingTest, CancelledRewriteIsLoggedButNotReported)
{
    ready.insert("anthropic");
    answer = RewriteRunner::Outcome{"привет", false, TextIssue::aiFailed(OrvaneError::cancelled())};
    run(rewriteMode("Письмо"));
    // A cancelled rewrite still writes one log line but files no report.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_THAT(filed.entries, IsEmpty());
}

TEST_F(ModeProcessingTest, StopRequestedBeforehandRunsNoStep)
{
    ready.insert("anthropic");
    std::stop_source stop;
    stop.request_stop();
    const auto result = ModeProcessing::run(
        "эм привет", rewriteMode("Письмо"), std::nullopt, settings, services, [this] { ++willRunAI; },
        stop.get_token());
    // The text comes back exactly as given: with the stop already requested no text step runs,
    // willRunAI is not called and the rewrite is never asked.
    EXPECT_EQ(result.text, "эм привет");
    EXPECT_EQ(willRunAI, 0);
    EXPECT_THAT(calls, IsEmpty());
}

} // namespace
} // namespace orvane
