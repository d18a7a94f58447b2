#pragma once

// One language-model rewrite of a transcript for a mode: the prompt, an output
// budget sized to the transcript, the provider's answer under a time limit,
// and the guardrails. It never fails: when the answer cannot be used, the
// transcript comes back unchanged with the reason.

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/LLMProvider.h"
#include "core/rewrite/TextIssue.h"
#include "core/settings/Mode.h"

namespace orvane::RewriteRunner {

struct Outcome {
    // The accepted answer, or the transcript unchanged.
    std::string text;
    // True exactly when `text` is the model's accepted answer.
    bool usedAI = false;
    // Why the answer is not used; absent when it is, or when no rewrite was due.
    std::optional<TextIssue> issue;

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// The output-token budget for a transcript: two per user-perceived character,
// at least 256 and at most 4096.
int outputBudget(std::string_view transcript);

// Rewrites `transcript` for `mode` with `model` of `provider` within
// `timeoutSeconds`. A mode without an ai step, or an empty transcript, makes no
// request. A time-out gives aiTimedOut; a stop request on `stop` gives
// aiFailed(cancelled), which TextIssue::isCancellation() tells apart from a
// failure. The provider call runs on a worker of its own, which keeps the
// provider alive until it ends.
Outcome run(std::shared_ptr<const LLMProvider> provider, const std::string& model, const Mode& mode,
    const std::string& transcript, const std::vector<std::string>& terms, const std::optional<std::string>& appName,
    double timeoutSeconds, std::stop_token stop = {});

} // namespace orvane::RewriteRunner
