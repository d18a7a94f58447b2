#pragma once

// The prompts of a rewrite: the system prompt and the user message that wraps
// the transcript in tags. Pure functions; safe from any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/Mode.h"

namespace orvane::PromptBuilder {

inline constexpr std::string_view openTag = "<transcript>";
inline constexpr std::string_view closeTag = "</transcript>";

// The system prompt of a rewrite: the fixed preamble, the mode's instruction
// (that of the clean mode when blank), its examples, the user's term spellings
// and the target application.
std::string systemPrompt(
    const Mode& mode, const std::vector<std::string>& terms, const std::optional<std::string>& appName);

// The transcript between the two tags, each on its own line.
std::string userMessage(std::string_view transcript);

} // namespace orvane::PromptBuilder
