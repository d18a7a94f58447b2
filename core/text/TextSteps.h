/*
 * Each step reports its Mode::Step through kind() and offers two paths: the string-in, string-out
 * run() and the in-place edit() on a WorkingText. A runner can chain edit() calls on one
 * WorkingText to skip converting the text between steps, and use run() for any step whose edit()
 * returns false.
 */
#pragma once

// The deterministic text steps, one clean-up function each. The replacement
// and term-spelling steps take their rules and terms from the context's
// dictionary on every run.

#include "core/text/TextStep.h"

namespace orvane {

class FillerStep : public TextStep {
public:
    Mode::Step kind() const override { return Mode::Step::fillers; }
    StepResult run(const std::string& text, const TextContext& context, std::stop_token stop) const override;
    bool edit(TextPipeline::WorkingText& text, const TextContext& context) const override;
};

class ReplacementStep : public TextStep {
public:
    Mode::Step kind() const override { return Mode::Step::replacements; }
    StepResult run(const std::string& text, const TextContext& context, std::stop_token stop) const override;
    bool edit(TextPipeline::WorkingText& text, const TextContext& context) const override;
};

class TermSpellingStep : public TextStep {
public:
    Mode::Step kind() const override { return Mode::Step::termSpelling; }
    StepResult run(const std::string& text, const TextContext& context, std::stop_token stop) const override;
    bool edit(TextPipeline::WorkingText& text, const TextContext& context) const override;
};

// The only step that reads nothing from the context.
class TidyStep : public TextStep {
public:
    Mode::Step kind() const override { return Mode::Step::tidy; }
    StepResult run(const std::string& text, const TextContext& context, std::stop_token stop) const override;
    bool edit(TextPipeline::WorkingText& text, const TextContext& context) const override;
};

} // namespace orvane
