/*
 * Each edit() passes what its step needs from the context to one WorkingText function and returns
 * true. Each run() puts the text in a fresh WorkingText, applies that same edit and reads the text
 * back, so both paths give the same text. No run() looks at the stop token, reports an issue or
 * sets usedAI.
 */
#include "core/text/TextSteps.h"

#include "core/text/TextPipeline.h"

namespace orvane {

namespace {

// A step's result from its edit of the text alone.
StepResult edited(const TextStep& step, const std::string& text, const TextContext& context)
{
    TextPipeline::WorkingText working(text);
    // The returned flag is not checked because every step that calls this helper edits. A fresh
    // WorkingText per run() prepares the dictionary anew each time.
    step.edit(working, context);
    return StepResult{working.text(), std::nullopt, false};
}

} // namespace

StepResult FillerStep::run(const std::string& text, const TextContext& context, std::stop_token) const
{
    return edited(*this, text, context);
}

bool FillerStep::edit(TextPipeline::WorkingText& text, const TextContext& context) const
{
    text.removeFillers(context.languages);
    return true;
}

StepResult ReplacementStep::run(const std::string& text, const TextContext& context, std::stop_token) const
{
    return edited(*this, text, context);
}

bool ReplacementStep::edit(TextPipeline::WorkingText& text, const TextContext& context) const
{
    text.applyReplacements(context.dictionary);
    return true;
}

StepResult TermSpellingStep::run(const std::string& text, const TextContext& context, std::stop_token) const
{
    return edited(*this, text, context);
}

bool TermSpellingStep::edit(TextPipeline::WorkingText& text, const TextContext& context) const
{
    text.normalizeTermCase(context.dictionary);
    return true;
}

StepResult TidyStep::run(const std::string& text, const TextContext& context, std::stop_token) const
{
    return edited(*this, text, context);
}

bool TidyStep::edit(TextPipeline::WorkingText& text, const TextContext&) const
{
    text.tidy();
    return true;
}

} // namespace orvane
