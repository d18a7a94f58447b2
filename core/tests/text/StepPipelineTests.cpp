/*
 * Tests the step pipeline. A mode's recipe becomes a list of steps, and the deterministic steps
 * wrap the clean-up functions. A run threads the text through the steps, collecting issues,
 * whether AI was used, and the text handed to the first rewrite. The rewrite is replaced by a
 * recorder that logs each call's arguments and answers as told, so tests can check what the AI
 * step passes on and how the pipeline reacts to each failure and to cancellation. One test drives
 * the real rewrite runner against a fake provider instead.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "core/tests/support/FakeLLMProvider.h"
#include "core/text/AIRewriteStep.h"
#include "core/text/StepPipeline.h"
#include "core/text/TextSteps.h"

using namespace orvane;

namespace orvane {
// Lets gtest print a step result in failure messages as its text, its issue's case name and its AI
// flag.
void PrintTo(const StepResult& r, std::ostream* os)
{
    *os << "{\"" << r.text << "\", " << (r.issue ? r.issue->caseName() : "no issue") << ", usedAI " << r.usedAI << "}";
}
} // namespace orvane

using Step = Mode::Step;
using orvane::test::FakeLLMProvider;

namespace {

// Two spelled terms and one replacement of two spoken forms to "GPT", shared by every test here.
UserDictionary dictionary()
{
    UserDictionary d;
    d.addTerm("Kubernetes");
    d.addTerm("Графана");
    d.add({"жи пи ти", "gpt"}, "GPT");
    return d;
}

TextContext context(const Mode& mode = Mode::clean())
{
    // The context carries the given mode, the shared dictionary, Russian and English, and an
    // application name that the rewrite must receive.
    return TextContext{mode, dictionary(), {"ru", "en"}, "Терминал"};
}

// Stands in for the rewrite runner: records what it is asked and answers as told.
struct FakeRewrite {
    // One recorded rewrite call. The stop token is passed on to the answer rather than stored.
    struct Call {
        std::shared_ptr<const LLMProvider> provider;
        std::string model;
        Mode mode;
        std::string transcript;
        std::vector<std::string> terms;
        std::optional<std::string> appName;
        double timeout;
    };
    std::function<RewriteRunner::Outcome(const std::string&, std::stop_token)> answer;
    // Held through a shared pointer, so every copy of the returned function records into the one
    // log the test reads.
    std::shared_ptr<std::vector<Call>> calls = std::make_shared<std::vector<Call>>();

    AIRewriteStep::Rewrite function() const
    {
        // Captures the answer and the shared log by value. The step can then keep the function
        // after this object is gone and still record into the same log.
        return [answer = answer, calls = calls](std::shared_ptr<const LLMProvider> provider, const std::string& model,
                   const Mode& mode, const std::string& transcript, const std::vector<std::string>& terms,
                   const std::optional<std::string>& appName, double timeout, std::stop_token stop) {
            calls->push_back(Call{provider, model, mode, transcript, terms, appName, timeout});
            return answer(transcript, stop);
        };
    }
};

FakeRewrite answering(std::string text)
{
    // Always accepts, returning the fixed text with no issue and usedAI true.
    return FakeRewrite{[text](const std::string&, std::stop_token) { return RewriteRunner::Outcome{text, true, {}}; }};
}

FakeRewrite failing(TextIssue issue)
{
    return FakeRewrite{[issue](const std::string& transcript, std::stop_token) {
        // Rejects with the given issue and hands back the transcript unchanged.
        return RewriteRunner::Outcome{transcript, false, issue};
    }};
}

std::shared_ptr<const LLMProvider> someProvider()
{
    // A non-null provider whose answer is never read, because the rewrite itself is faked.
    return FakeLLMProvider::answering("unused");
}

std::function<std::unique_ptr<TextStep>()> aiStep(
    const FakeRewrite& rewrite, std::shared_ptr<const LLMProvider> provider = someProvider())
{
    // Makes a fresh step on each call, with model "model-x" and timeout 12.5, the values the
    // rewrite test checks for.
    return
        [rewrite, provider] { return std::make_unique<AIRewriteStep>(provider, "model-x", 12.5, rewrite.function()); };
}

std::vector<Step> kinds(const StepPipeline::Steps& steps)
{
    std::vector<Step> result;
    for (const auto& step : steps)
        result.push_back(step->kind());
    return result;
}

// A step that only records that it ran.
class RecordingStep : public TextStep {
public:
    explicit RecordingStep(std::shared_ptr<int> runs)
        : runs_(std::move(runs))
    {
    }
    // Reports itself as tidy, so the pipeline treats it like any deterministic step.
    Step kind() const override { return Step::tidy; }
    StepResult run(const std::string& text, const TextContext&, std::stop_token) const override
    {
        ++*runs_;
        // Appends "!" so that any run would show in the text.
        return StepResult{text + "!", std::nullopt, false};
    }

private:
    std::shared_ptr<int> runs_;
};

} // namespace

TEST(StepPipelineSteps, OneStepPerRecipeEntryInOrder)
{
    int made = 0;
    auto ai = [&]() -> std::unique_ptr<TextStep> {
        ++made;
        return std::make_unique<AIRewriteStep>(nullptr, "m", 1);
    };
    // An empty recipe gives no steps.
    EXPECT_TRUE(StepPipeline::steps({}, ai).empty());
    EXPECT_EQ(kinds(StepPipeline::steps(Mode::asIs().recipe(), ai)),
        (std::vector<Step>{Step::fillers, Step::replacements, Step::termSpelling, Step::tidy}));
    EXPECT_EQ(made, 0); // no ai entry: never evaluated

    const std::vector<Step> recipe{
        Step::fillers, Step::replacements, Step::termSpelling, Step::tidy, Step::ai, Step::termSpelling};
    // Each recipe entry becomes one step of the same kind, with order and duplicates kept.
    EXPECT_EQ(kinds(StepPipeline::steps(recipe, ai)), recipe);
    EXPECT_EQ(made, 1);
    const std::vector<Step> twice{Step::ai, Step::tidy, Step::ai, Step::ai};
    EXPECT_EQ(kinds(StepPipeline::steps(twice, ai)), twice);
    EXPECT_EQ(made, 4); // afresh for every ai entry
}

TEST(StepPipelineSteps, DeterministicStepsWrapTheCleanUpFunctions)
{
    const TextContext c = context();
    const std::string spoken = "эм, открой kubernetes и ГРАФАНА ,потом жи  пи ти";
    // The filler step drops "эм,", fixes the spacing and capitalizes. Replacements and term
    // spellings are left as they were.
    EXPECT_EQ(FillerStep().run(spoken, c, {}), (StepResult{"Открой kubernetes и ГРАФАНА, потом жи пи ти", {}, false}));
    // The replacement matches the spoken form despite its double space, and leaves the rest of the
    // text as it was.
    EXPECT_EQ(ReplacementStep().run(spoken, c, {}).text, "эм, открой kubernetes и ГРАФАНА ,потом GPT");
    // Terms take their dictionary spelling whatever their case; the spacing is not touched.
    EXPECT_EQ(TermSpellingStep().run(spoken, c, {}).text, "эм, открой Kubernetes и Графана ,потом жи  пи ти");
    // Tidy fixes the space before the comma, collapses the double space and capitalizes the first
    // letter, but keeps the filler.
    EXPECT_EQ(TidyStep().run(spoken, c, {}).text, "Эм, открой kubernetes и ГРАФАНА, потом жи пи ти");
    // The filler step uses the context's languages.
    TextContext german = c;
    german.languages = {"de"};
    // With German as the only language, the text comes back byte for byte.
    EXPECT_EQ(FillerStep().run(spoken, german, {}).text, spoken);
}

TEST(StepPipelineRun, AnEmptyListReturnsTheInput)
{
    // With no steps the input comes back with no issues, no AI use and no before-AI text.
    EXPECT_EQ(StepPipeline::run({}, "как есть", context(), nullptr),
        (StepPipeline::Result{"как есть", {}, false, std::nullopt}));
}

TEST(StepPipelineRun, RewriteRecipeRunsTermSpellingAgainOnTheAnswer)
{
    FakeRewrite rewrite = answering("Открой kubernetes, а потом графана.");
    const auto steps = StepPipeline::steps(Mode::clean().recipe(), aiStep(rewrite));
    std::vector<Step> announced;
    // The clean recipe tidies and spells terms before the rewrite, then spells terms again on the
    // answer. That second pass is why the answer's "kubernetes" and "графана" come out
    // capitalized.
    const auto result = StepPipeline::run(
        steps, "эм, открой kubernetes ,потом ГРАФАНА", context(), [&](Step kind) { announced.push_back(kind); });

    EXPECT_EQ(result.text, "Открой Kubernetes, а потом Графана.");
    EXPECT_TRUE(result.issues.empty());
    EXPECT_TRUE(result.usedAI);
    // beforeAI is the text handed to the rewrite, after fillers, replacements, term spelling and
    // tidy.
    EXPECT_EQ(result.beforeAI, "Открой Kubernetes, потом Графана");
    EXPECT_EQ(announced, Mode::clean().recipe());

    // The rewrite got the tidied text, the context's mode, terms and application, the step's settings.
    ASSERT_EQ(rewrite.calls->size(), 1u);
    const auto& call = rewrite.calls->front();
    EXPECT_EQ(call.transcript, "Открой Kubernetes, потом Графана");
    EXPECT_EQ(call.mode, Mode::clean());
    EXPECT_EQ(call.terms, dictionary().terms());
    EXPECT_EQ(call.appName, "Терминал");
    EXPECT_EQ(call.model, "model-x");
    EXPECT_EQ(call.timeout, 12.5);
    EXPECT_NE(call.provider, nullptr);
}

TEST(StepPipelineRun, WithoutAProviderTheTextGoesOnAndLaterStepsRun)
{
    FakeRewrite rewrite = answering("never");
    // With a null provider the step never calls the rewrite and reports aiNotConfigured, yet the
    // later term spelling still runs.
    const auto steps = StepPipeline::steps(Mode::clean().recipe(), aiStep(rewrite, nullptr));
    const auto result = StepPipeline::run(steps, "открой kubernetes", context(), nullptr);
    EXPECT_EQ(result,
        (StepPipeline::Result{"Открой Kubernetes", {TextIssue::aiNotConfigured()}, false, "Открой Kubernetes"}));
    EXPECT_TRUE(rewrite.calls->empty());
}

TEST(StepPipelineRun, EveryFailureOfTheRewriteKeepsTheTextAndReportsIt)
{
    const std::vector<TextIssue> issues{
        TextIssue::aiRejected(Guardrails::Rejection::truncated),
        TextIssue::aiRejected(Guardrails::Rejection::empty),
        TextIssue::aiRejected(Guardrails::Rejection::answeredInsteadOfEditing),
        TextIssue::aiTimedOut(),
        TextIssue::aiFailed(OrvaneError::invalidAPIKey("Anthropic")),
        TextIssue::aiFailed(OrvaneError::network("offline")),
        TextIssue::aiFailed(OrvaneError::badResponse("std::system_category#5")),
    };
    // Each failure keeps the text from before the rewrite, reports the issue once and leaves
    // usedAI false.
    for (const TextIssue& issue : issues) {
        const auto steps = StepPipeline::steps(Mode::clean().recipe(), aiStep(failing(issue)));
        const auto result = StepPipeline::run(steps, "привет, мир", context(), nullptr);
        EXPECT_EQ(result, (StepPipeline::Result{"Привет, мир", {issue}, false, "Привет, мир"})) << issue.caseName();
    }
}

TEST(StepPipelineRun, TheRealRunnerBehindTheStep)
{
    struct Case {
        std::string name;
        std::shared_ptr<FakeLLMProvider> provider;
        std::string transcript;
        StepResult expected;
        std::size_t requests;
    };
    // Each case gives the provider's behaviour, the expected step result and how many requests the
    // provider should see. A fenced, quoted answer is cut down to its bare text. A truncated
    // answer and a preamble are rejected. A thrown key error becomes aiFailed. An empty transcript
    // sends nothing at all.
    const std::vector<Case> cases{
        {"accepted and cleaned", FakeLLMProvider::answering("```text\n«Привет, мир!»\n```"), "привет мир",
            {"Привет, мир!", std::nullopt, true}, 1},
        {"truncated", FakeLLMProvider::answering("Привет, мир!", true), "привет мир",
            {"привет мир", TextIssue::aiRejected(Guardrails::Rejection::truncated), false}, 1},
        {"answered instead of editing", FakeLLMProvider::answering("Here's the corrected text: привет"), "привет",
            {"привет", TextIssue::aiRejected(Guardrails::Rejection::answeredInsteadOfEditing), false}, 1},
        {"invalid key",
            std::make_shared<FakeLLMProvider>([](const FakeLLMProvider::Call&, std::stop_token) -> LLMResult {
                throw OrvaneError::invalidAPIKey("OpenAI");
            }),
            "привет", {"привет", TextIssue::aiFailed(OrvaneError::invalidAPIKey("OpenAI")), false}, 1},
        {"empty transcript", FakeLLMProvider::answering("something"), "", {"", std::nullopt, false}, 0},
    };
    for (const auto& c : cases) {
        // Built without an injected rewrite, so the real runner queries the given provider.
        const AIRewriteStep step(c.provider, "model-x", 30);
        EXPECT_EQ(step.run(c.transcript, context(), {}), c.expected) << c.name;
        EXPECT_EQ(c.provider->calls().size(), c.requests) << c.name;
    }
    // A mode without an ai step makes no request either.
    auto provider = FakeLLMProvider::answering("something");
    // The step takes the mode from the context it runs with, not from its own settings.
    EXPECT_EQ(AIRewriteStep(provider, "m", 30).run("привет", context(Mode::asIs()), {}),
        (StepResult{"привет", std::nullopt, false}));
    EXPECT_TRUE(provider->calls().empty());
}

TEST(StepPipelineRun, ACancelledRunStartsNothing)
{
    auto runs = std::make_shared<int>(0);
    StepPipeline::Steps steps;
    steps.push_back(std::make_unique<RecordingStep>(runs));
    steps.push_back(std::make_unique<RecordingStep>(runs));
    std::stop_source stop;
    // The stop is requested before the run starts.
    stop.request_stop();
    int announced = 0;
    const auto result = StepPipeline::run(
        steps, "текст", context(), [&](Step) { ++announced; }, stop.get_token());
    // No step runs and none is announced, so the input comes back unchanged.
    EXPECT_EQ(result, (StepPipeline::Result{"текст", {}, false, std::nullopt}));
    EXPECT_EQ(*runs, 0);
    EXPECT_EQ(announced, 0);
}

TEST(StepPipelineRun, ACancellationDuringTheRewriteEndsTheRunAfterIt)
{
    std::stop_source stop;
    FakeRewrite rewrite{[&](const std::string& transcript, std::stop_token token) {
        stop.request_stop(); // the user cancels while the request is out
        EXPECT_TRUE(token.stop_requested());
        return RewriteRunner::Outcome{transcript, false, TextIssue::aiFailed(OrvaneError::cancelled())};
    }};
    const auto steps = StepPipeline::steps(Mode::clean().recipe(), aiStep(rewrite));
    std::vector<Step> announced;
    const auto result = StepPipeline::run(
        steps, "открой kubernetes", context(), [&](Step kind) { announced.push_back(kind); }, stop.get_token());
    // The run ends after the cancelled rewrite. The text from before it is kept and the
    // cancellation is reported as the only issue.
    EXPECT_EQ(result,
        (StepPipeline::Result{
            "Открой Kubernetes", {TextIssue::aiFailed(OrvaneError::cancelled())}, false, "Открой Kubernetes"}));
    // The second term spelling did not run.
    EXPECT_EQ(
        announced, (std::vector<Step>{Step::fillers, Step::replacements, Step::termSpelling, Step::tidy, Step::ai}));
}

TEST(StepPipelineRun, RunsWhateverListItIsGiven)
{
    // Two rewrites: issues in step order, beforeAI from the first, usedAI from either.
    int call = 0;
    // The first call times out; the second succeeds and appends a marker.
    FakeRewrite rewrite{[&](const std::string& transcript, std::stop_token) {
        return ++call == 1 ? RewriteRunner::Outcome{transcript, false, TextIssue::aiTimedOut()}
                           : RewriteRunner::Outcome{transcript + " (переписано)", true, {}};
    }};
    const auto steps
        = StepPipeline::steps({Step::tidy, Step::ai, Step::tidy, Step::ai, Step::fillers}, aiStep(rewrite));
    // Trace: tidy gives "Эм да", which is kept as beforeAI. The timed-out rewrite keeps that text,
    // and tidy runs again. The second rewrite appends " (переписано)", and fillers drop "Эм" and
    // capitalize "Да".
    const auto result = StepPipeline::run(steps, " эм  да", context(), nullptr);
    EXPECT_EQ(result, (StepPipeline::Result{"Да (переписано)", {TextIssue::aiTimedOut()}, true, "Эм да"}));
}

TEST(StepPipelineRun, UnicodeSurvivesTheRawRecipe)
{
    const std::string text = "Ёжик 👨‍👩‍👧 и e\u0301 — «цитата», 漢字; done.";
    // The as-is recipe has no ai entry, so the null factory is never called.
    const auto steps = StepPipeline::steps(Mode::asIs().recipe(), nullptr);
    // Combining marks, emoji sequences and CJK pass through; the text needs no tidying and holds
    // no fillers or terms.
    EXPECT_EQ(StepPipeline::run(steps, text, context(Mode::asIs()), nullptr),
        (StepPipeline::Result{text, {}, false, std::nullopt}));
}

TEST(StepPipelineRun, DeterministicStepsInARowGiveWhatEachGivesAlone)
{
    const std::vector<std::vector<Step>> recipes{
        Mode::asIs().recipe(),
        {Step::replacements, Step::termSpelling},
        {Step::tidy, Step::replacements, Step::fillers, Step::termSpelling, Step::termSpelling},
        {Step::termSpelling, Step::tidy},
    };
    // The inputs include empty, blank and ill-formed UTF-8 text.
    const std::vector<std::string> texts{"эм, открой kubernetes и ГРАФАНА ,потом жи  пи ти", "", "  ",
        "bad \xff utf-8 \xe2\x82 жи пи ти", "жи пи ти жи пи ти, kubernetes"};
    const TextContext c = context();
    for (const auto& recipe : recipes) {
        const auto steps = StepPipeline::steps(recipe, nullptr);
        for (const std::string& text : texts) {
            std::string expected = text;
            // The expected value is built by running each step alone, one after another.
            for (const auto& step : steps)
                expected = step->run(expected, c, {}).text;
            EXPECT_EQ(StepPipeline::run(steps, text, c, nullptr).text, expected) << text;
        }
    }
}

// A stored mode that repeats the replacements step, with a rule whose
// replacement holds its own form, doubled the text at every repeat. Read back
// from its stored form, the mode replaces once.
TEST(StepPipeline, AStoredRecipeCannotRepeatAGrowingReplacement)
{
    Mode stored = Mode::asIs();
    // Forty replacement entries in the mode that gets stored.
    stored.steps = std::vector<Step>(40, Step::replacements);
    const Mode mode = Mode::fromJson(stored.toJson());
    UserDictionary words;
    words.add({"ага"}, "ага ага");
    const TextContext grow{mode, words, {"ru"}, std::nullopt};

    // With the rule "ага" to "ага ага", a single replacement gives exactly "ага ага".
    const auto result = StepPipeline::run(StepPipeline::steps(mode.recipe(), nullptr), "ага", grow, nullptr);
    EXPECT_EQ(result.text, "ага ага");
}
