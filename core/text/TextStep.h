#pragma once

// One step of a mode's text processing, what every step sees, and what it
// gives back.

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/rewrite/TextIssue.h"
#include "core/settings/Mode.h"
#include "core/settings/UserDictionary.h"

namespace orvane {

namespace TextPipeline {
class WorkingText;
}

// The same for every step of one run.
struct TextContext {
    Mode mode;
    UserDictionary dictionary;          // source of replacement rules and terms
    std::vector<std::string> languages; // codes whose filler lists apply ("ru", "en")
    std::optional<std::string> appName; // the application that receives the text

    friend bool operator==(const TextContext&, const TextContext&) = default;
};

struct StepResult {
    std::string text;
    std::optional<TextIssue> issue; // why the language-model step left the text unchanged
    bool usedAI = false;            // whether the text came from a language model

    friend bool operator==(const StepResult&, const StepResult&) = default;
};

class TextStep {
public:
    virtual ~TextStep() = default;

    virtual Mode::Step kind() const = 0;
    // Never throws. A stop request reaches the language-model call in flight.
    virtual StepResult run(const std::string& text, const TextContext& context, std::stop_token stop) const = 0;
    // A deterministic step also works on a text kept converted between steps,
    // to the same effect as run(), and returns true; the others leave it alone
    // and return false.
    virtual bool edit(TextPipeline::WorkingText&, const TextContext&) const { return false; }
};

} // namespace orvane
