#pragma once

// Turns a mode's recipe into text steps and runs them over a transcript one
// after the other, collecting the issues of the language-model step and
// keeping the text as it was just before that step. Never throws.

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/text/TextStep.h"

namespace orvane::StepPipeline {

using Steps = std::vector<std::unique_ptr<TextStep>>;

struct Result {
    std::string text;
    std::vector<TextIssue> issues;       // in the order of the steps
    bool usedAI = false;                 // some step's text came from a language model
    std::optional<std::string> beforeAI; // the text that entered the first language-model step

    friend bool operator==(const Result&, const Result&) = default;
};

// One step per recipe entry, in order. `ai` is called afresh for every ai
// entry, and not at all when the recipe has none.
Steps steps(const std::vector<Mode::Step>& recipe, const std::function<std::unique_ptr<TextStep>()>& ai);

// Runs the steps in order, each on the previous one's text. `willRun` is
// called with each step's kind before the step starts. A stop request is
// looked at before every step: the steps not yet run are skipped and the
// result so far is returned.
Result run(const Steps& steps, const std::string& text, const TextContext& context,
    const std::function<void(Mode::Step)>& willRun, std::stop_token stop = {});

} // namespace orvane::StepPipeline
