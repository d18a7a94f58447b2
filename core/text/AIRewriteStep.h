#pragma once

// The language-model step: the mode's rewrite of the text with a provider
// under a time limit. Whatever goes wrong never fails the dictation: the step
// keeps its input and reports a TextIssue.

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/engine/LLMProvider.h"
#include "core/rewrite/RewriteRunner.h"
#include "core/text/TextStep.h"

namespace orvane {

class AIRewriteStep : public TextStep {
public:
    // How the rewrite is made: RewriteRunner::run, or a stand-in with its
    // arguments and its promise never to throw.
    using Rewrite
        = std::function<RewriteRunner::Outcome(std::shared_ptr<const LLMProvider> provider, const std::string& model,
            const Mode& mode, const std::string& transcript, const std::vector<std::string>& terms,
            const std::optional<std::string>& appName, double timeoutSeconds, std::stop_token stop)>;

    // A null provider means that no usable provider is configured.
    AIRewriteStep(std::shared_ptr<const LLMProvider> provider, std::string model, double timeout,
        Rewrite rewrite = RewriteRunner::run);

    Mode::Step kind() const override { return Mode::Step::ai; }
    StepResult run(const std::string& text, const TextContext& context, std::stop_token stop) const override;

    const std::shared_ptr<const LLMProvider>& provider() const { return provider_; }
    const std::string& model() const { return model_; }
    double timeout() const { return timeout_; }

private:
    std::shared_ptr<const LLMProvider> provider_;
    std::string model_;
    double timeout_;
    Rewrite rewrite_;
};

} // namespace orvane
