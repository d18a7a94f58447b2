/*
 * Builds one text step per recipe entry and runs the steps in order over one transcript. Runs of
 * steps that can edit the shared working text in place share one conversion; the text is turned
 * back into a plain string only when a step needs run(), before the first language-model step, and
 * at the end.
 */
#include "core/text/StepPipeline.h"

#include "core/text/AIRewriteStep.h"
#include "core/text/TextPipeline.h"
#include "core/text/TextSteps.h"

namespace orvane::StepPipeline {

Steps steps(const std::vector<Mode::Step>& recipe, const std::function<std::unique_ptr<TextStep>()>& ai)
{
    Steps result;
    result.reserve(recipe.size());
    for (Mode::Step step : recipe) {
        switch (step) {
        case Mode::Step::fillers: result.push_back(std::make_unique<FillerStep>()); break;
        case Mode::Step::replacements: result.push_back(std::make_unique<ReplacementStep>()); break;
        case Mode::Step::termSpelling: result.push_back(std::make_unique<TermSpellingStep>()); break;
        case Mode::Step::tidy: result.push_back(std::make_unique<TidyStep>()); break;
        case Mode::Step::ai: {
            // An empty function and a function that gives null are treated alike.
            std::unique_ptr<TextStep> made = ai ? ai() : nullptr;
            // Without a step to run, the entry reports that no provider is configured.
            result.push_back(made ? std::move(made) : std::make_unique<AIRewriteStep>(nullptr, std::string(), 0));
            break;
        }
        }
    }
    return result;
}

Result run(const Steps& steps, const std::string& text, const TextContext& context,
    const std::function<void(Mode::Step)>& willRun, std::stop_token stop)
{
    Result result{text, {}, false, std::nullopt};
    // While deterministic steps follow one another, the text stays converted
    // for them; result.text is behind it until it is settled.
    std::optional<TextPipeline::WorkingText> working;
    const auto settle = [&] {
        if (working) {
            result.text = working->text();
            working.reset();
        }
    };
    for (const std::unique_ptr<TextStep>& step : steps) {
        if (stop.stop_requested())
            break;
        const Mode::Step kind = step->kind();
        // The text is settled first, and beforeAI is kept from the first ai step only.
        if (kind == Mode::Step::ai && !result.beforeAI) {
            settle();
            result.beforeAI = result.text;
        }
        if (willRun)
            willRun(kind);
        // result.text is moved into the working text here and is not read again until settle()
        // gives it back.
        if (!working)
            working.emplace(std::move(result.text));
        // When edit() returns true, the step is done on the working text; when it returns false,
        // the step needs the plain string and run().
        if (step->edit(*working, context))
            continue;
        settle();
        StepResult done = step->run(result.text, context, stop);
        if (done.issue)
            result.issues.push_back(std::move(*done.issue));
        // Once a step reports that it used a language model, usedAI stays true.
        result.usedAI = result.usedAI || done.usedAI;
        result.text = std::move(done.text);
    }
    settle();
    return result;
}

} // namespace orvane::StepPipeline
