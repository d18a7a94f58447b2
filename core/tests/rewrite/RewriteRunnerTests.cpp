/*
 * Drives RewriteRunner::run against a FakeLLMProvider and checks the Outcome: the text to use,
 * whether the rewrite was used, and an optional TextIssue. The tests cover when no request is
 * made, what request is sent and its token budget, and how rejections, thrown errors, the time
 * limit and caller cancellation become issues. Every failed case returns the original transcript.
 * A blocking provider paired with a StopProbe shows that the runner stops a request it abandons.
 */
#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "core/rewrite/RewritePrompts.h"
#include "core/rewrite/RewriteRunner.h"
#include "core/tests/support/FakeLLMProvider.h"
#include "core/tests/support/StopProbe.h"

using namespace orvane;
using Guardrails::Rejection;
using orvane::test::FakeLLMProvider;

namespace {

const std::string transcript = "ну привет как дела";

// A provider whose request blocks until the runner stops it.
std::shared_ptr<FakeLLMProvider> blockingProvider(const orvane::testing::StopProbe& probe)
{
    // The fake ignores the call and blocks until its request's stop token fires, then throws a
    // cancellation error.
    return std::make_shared<FakeLLMProvider>([probe](const FakeLLMProvider::Call&, std::stop_token stop) -> LLMResult {
        probe.block(stop);
        throw OrvaneError::cancelled();
    });
}

// Builds a provider whose request throws whatever thrower throws; the empty result after it is not
// reached by these throwers.
std::shared_ptr<FakeLLMProvider> failingWith(std::function<void()> thrower)
{
    return std::make_shared<FakeLLMProvider>([thrower](const FakeLLMProvider::Call&, std::stop_token) -> LLMResult {
        thrower();
        return {};
    });
}

// Runs the clean mode on the fixed transcript with one term and an application name. limit is in
// seconds, and the default stop token can never be stopped.
RewriteRunner::Outcome runClean(
    std::shared_ptr<const LLMProvider> provider, double limit = 5, std::stop_token stop = {})
{
    return RewriteRunner::run(
        std::move(provider), "model-x", Mode::clean(), transcript, {"Orvane"}, "Почта", limit, stop);
}

} // namespace

// With a mode that uses no model, or an empty transcript, no request is made. The text comes back
// unchanged, marked as not rewritten, with no issue.
TEST(RewriteRunner, NoRewriteDueMakesNoRequest)
{
    auto provider = FakeLLMProvider::answering("unused");
    ASSERT_FALSE(Mode::asIs().usesLLM());
    EXPECT_EQ(RewriteRunner::run(provider, "m", Mode::asIs(), transcript, {}, std::nullopt, 5),
        (RewriteRunner::Outcome{transcript, false, std::nullopt}));
    EXPECT_EQ(RewriteRunner::run(provider, "m", Mode::clean(), "", {}, std::nullopt, 5),
        (RewriteRunner::Outcome{"", false, std::nullopt}));
    EXPECT_TRUE(provider->calls().empty());
}

// The request carries the prompts PromptBuilder makes for the same inputs, the given model and,
// for this short transcript, the floor budget of 256 tokens.
TEST(RewriteRunner, SendsThePromptOfTheModeAndTheModel)
{
    auto provider = FakeLLMProvider::answering("Ну, привет! Как дела?");
    const auto outcome = runClean(provider);
    EXPECT_EQ(outcome, (RewriteRunner::Outcome{"Ну, привет! Как дела?", true, std::nullopt}));
    ASSERT_EQ(provider->calls().size(), 1u);
    const auto call = provider->calls().front();
    EXPECT_EQ(call.system, PromptBuilder::systemPrompt(Mode::clean(), {"Orvane"}, "Почта"));
    EXPECT_EQ(call.user, PromptBuilder::userMessage(transcript));
    EXPECT_EQ(call.model, "model-x");
    EXPECT_EQ(call.maxTokens, 256);
}

// The budget is twice the transcript's length in characters, at least 256 and at most 4096. For
// example, 129 characters give 258, 1000 give 2000, and 3000 clamp to 4096. run must pass the same
// number as maxTokens.
TEST(RewriteRunner, BudgetFollowsTheCharactersOfTheTranscript)
{
    struct Case {
        std::string transcript;
        int budget;
    };
    const std::vector<Case> cases{
        {std::string(100, 'a'), 256},
        {std::string(128, 'a'), 256},
        {std::string(129, 'a'), 258},
        {std::string(1000, 'a'), 2000},
        {std::string(2048, 'a'), 4096},
        {std::string(3000, 'a'), 4096},
        // Characters, not bytes: 600 Cyrillic letters are 1,200 bytes.
        {[] {
             std::string s;
             for (int i = 0; i < 600; ++i)
                 s += "ж";
             return s;
         }(),
            1200},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RewriteRunner::outputBudget(c.transcript), c.budget) << c.transcript.size();
        auto provider = FakeLLMProvider::answering("ok");
        RewriteRunner::run(provider, "m", Mode::clean(), c.transcript, {}, std::nullopt, 5);
        ASSERT_EQ(provider->calls().size(), 1u);
        EXPECT_EQ(provider->calls().front().maxTokens, c.budget);
    }
}

// Every guardrail rejection returns the original transcript, not the answer, with the rejection
// wrapped in aiRejected.
TEST(RewriteRunner, RejectedAnswersKeepTheTranscript)
{
    struct Case {
        const char* name;
        std::string answer;
        bool truncated;
        Rejection rejection;
    };
    const std::vector<Case> cases{
        {"truncated, however good", "Ну, привет! Как дела?", true, Rejection::truncated},
        {"empty after cleaning", "<transcript>\n</transcript>", false, Rejection::empty},
        {"an assistant's reply", "Вот исправленный текст: Привет!", false, Rejection::answeredInsteadOfEditing},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runClean(FakeLLMProvider::answering(c.answer, c.truncated)),
            (RewriteRunner::Outcome{transcript, false, TextIssue::aiRejected(c.rejection)}))
            << c.name;
    }
}

// The accepted text is the cleaned answer, with fence and guillemets removed.
TEST(RewriteRunner, UsesTheCleanedAnswer)
{
    EXPECT_EQ(runClean(FakeLLMProvider::answering("```text\n«Ну, привет!»\n```")),
        (RewriteRunner::Outcome{"Ну, привет!", true, std::nullopt}));
}

// An OrvaneError passes through as aiFailed, except a timeout, which becomes aiTimedOut. A
// system_error becomes badResponse with category name and code joined by "#". Another exception
// gives its type name with "#0", and a non-exception gives "unknown#0".
TEST(RewriteRunner, FailuresBecomeIssues)
{
    struct Case {
        const char* name;
        std::function<void()> thrower;
        TextIssue issue;
    };
    const std::vector<Case> cases{
        {"a key refused", [] { throw OrvaneError::invalidAPIKey("Anthropic"); },
            TextIssue::aiFailed(OrvaneError::invalidAPIKey("Anthropic"))},
        {"no key", [] { throw OrvaneError::noAPIKey("OpenAI"); }, TextIssue::aiFailed(OrvaneError::noAPIKey("OpenAI"))},
        {"local server down", [] { throw OrvaneError::serviceNotRunning("Ollama"); },
            TextIssue::aiFailed(OrvaneError::serviceNotRunning("Ollama"))},
        {"transport time-out", [] { throw OrvaneError::timeout(); }, TextIssue::aiTimedOut()},
        {"cancelled transport", [] { throw OrvaneError::cancelled(); }, TextIssue::aiFailed(OrvaneError::cancelled())},
        {"a system error", [] { throw std::system_error(ECONNRESET, std::generic_category()); },
            TextIssue::aiFailed(OrvaneError::badResponse("generic#" + std::to_string(ECONNRESET)))},
        {"another exception", [] { throw std::runtime_error("boom"); },
            TextIssue::aiFailed(OrvaneError::badResponse("std::runtime_error#0"))},
        {"not an exception at all", [] { throw 42; }, TextIssue::aiFailed(OrvaneError::badResponse("unknown#0"))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runClean(failingWith(c.thrower)), (RewriteRunner::Outcome{transcript, false, c.issue})) << c.name;
}

TEST(RewriteRunner, AnAnswerAfterTheLimitTimesOutAndStopsTheRequest)
{
    orvane::testing::StopProbe probe;
    auto provider = blockingProvider(probe);
    // A 0.05-second limit expires while the request blocks. The outcome is aiTimedOut, which is
    // not a cancellation, and the request must still be stopped, as the probe shows within 60
    // seconds.
    const auto outcome = runClean(provider, 0.05);
    EXPECT_EQ(outcome, (RewriteRunner::Outcome{transcript, false, TextIssue::aiTimedOut()}));
    EXPECT_FALSE(outcome.issue->isCancellation());
    EXPECT_EQ(probe.stopped().wait_for(std::chrono::seconds(60)), std::future_status::ready);
}

TEST(RewriteRunner, CancellingTheCallerIsReportedAsACancellation)
{
    orvane::testing::StopProbe probe;
    auto provider = blockingProvider(probe);
    std::stop_source caller;
    // This thread waits until the request has started, then stops the caller's token. The
    // 30-second limit keeps the time-out path out of the race.
    std::thread canceller([&] {
        probe.started().wait();
        caller.request_stop();
    });
    const auto outcome = runClean(provider, 30, caller.get_token());
    canceller.join();
    EXPECT_EQ(outcome, (RewriteRunner::Outcome{transcript, false, TextIssue::aiFailed(OrvaneError::cancelled())}));
    EXPECT_TRUE(outcome.issue->isCancellation());
    EXPECT_EQ(probe.stopped().wait_for(std::chrono::seconds(60)), std::future_status::ready);
}

// A token already stopped before run yields a cancellation without any request reaching the
// provider.
TEST(RewriteRunner, AnAlreadyCancelledCallerSendsNothing)
{
    auto provider = FakeLLMProvider::answering("unused");
    std::stop_source caller;
    caller.request_stop();
    const auto outcome = runClean(provider, 5, caller.get_token());
    EXPECT_EQ(outcome, (RewriteRunner::Outcome{transcript, false, TextIssue::aiFailed(OrvaneError::cancelled())}));
    EXPECT_TRUE(provider->calls().empty());
}

TEST(RewriteRunner, NoProviderIsNotConfigured)
{
    // A null provider is reported as not configured rather than as a failure.
    EXPECT_EQ(runClean(nullptr), (RewriteRunner::Outcome{transcript, false, TextIssue::aiNotConfigured()}));
}

// aiTimedOut differs from aiFailed wrapping a timeout, so the runner's mapping of timeouts is
// observable. Only aiFailed with a cancellation counts as a cancellation.
TEST(TextIssue, EqualityComparesCaseAndPayload)
{
    EXPECT_NE(TextIssue::aiFailed(OrvaneError::network("down")), TextIssue::aiFailed(OrvaneError::network("reset")));
    EXPECT_EQ(TextIssue::aiFailed(OrvaneError::network("down")), TextIssue::aiFailed(OrvaneError::network("down")));
    EXPECT_NE(TextIssue::aiRejected(Rejection::empty), TextIssue::aiRejected(Rejection::truncated));
    EXPECT_NE(TextIssue::aiTimedOut(), TextIssue::aiNotConfigured());
    EXPECT_NE(TextIssue::aiTimedOut(), TextIssue::aiFailed(OrvaneError::timeout()));
    EXPECT_EQ(TextIssue::aiRejected(Rejection::empty).rejection(), Rejection::empty);
    EXPECT_EQ(TextIssue::aiFailed(OrvaneError::cancelled()).error(), OrvaneError::cancelled());
    EXPECT_TRUE(TextIssue::aiFailed(OrvaneError::cancelled()).isCancellation());
    EXPECT_FALSE(TextIssue::aiFailed(OrvaneError::timeout()).isCancellation());
    EXPECT_EQ(TextIssue::aiTimedOut().caseName(), "aiTimedOut");
}
