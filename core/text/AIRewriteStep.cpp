/*
 * Runs the language-model rewrite step by passing the provider, model, mode, dictionary terms, app
 * name and time limit to an injectable rewrite function, then repacks its outcome as a StepResult.
 */
#include "core/text/AIRewriteStep.h"

namespace orvane {

AIRewriteStep::AIRewriteStep(
    std::shared_ptr<const LLMProvider> provider, std::string model, double timeout, Rewrite rewrite)
    : provider_(std::move(provider))
    , model_(std::move(model))
    , timeout_(timeout)
    , rewrite_(rewrite ? std::move(rewrite) : Rewrite(RewriteRunner::run))
{
}

StepResult AIRewriteStep::run(const std::string& text, const TextContext& context, std::stop_token stop) const
{
    // Without a provider, the text passes through unchanged with an aiNotConfigured issue and the
    // AI flag false.
    if (!provider_)
        return StepResult{text, TextIssue::aiNotConfigured(), false};
    RewriteRunner::Outcome outcome = rewrite_(
        provider_, model_, context.mode, text, context.dictionary.terms(), context.appName, timeout_, std::move(stop));
    return StepResult{std::move(outcome.text), std::move(outcome.issue), outcome.usedAI};
}

} // namespace orvane
