#include "text/TextSteps.h"

#include "text/TextPipeline.h"

namespace orvane {

StepResult FillerStep::run(const std::string& text, const TextContext& context, std::stop_token) const
{
    return StepResult{TextPipeline::removeFillers(text, context.languages), std::nullopt, false};
}

StepResult ReplacementStep::run(const std::string& text, const TextContext& context, std::stop_token) const
{
    return StepResult{TextPipeline::applyReplacements(text, context.dictionary.replacements()), std::nullopt, false};
}

StepResult TermSpellingStep::run(const std::string& text, const TextContext& context, std::stop_token) const
{
    return StepResult{TextPipeline::normalizeTermCase(text, context.dictionary.terms()), std::nullopt, false};
}

StepResult TidyStep::run(const std::string& text, const TextContext&, std::stop_token) const
{
    return StepResult{TextPipeline::tidy(text), std::nullopt, false};
}

} // namespace orvane
