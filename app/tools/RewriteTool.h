#pragma once

// The rewrite test ("--rewrite"): a text through one mode's language model,
// one or more times, each answer with the guardrails' verdict on it.

#include <optional>
#include <string>
#include <variant>

#include "app/tools/ToolArguments.h"
#include "app/tools/ToolContext.h"
#include "core/rewrite/Guardrails.h"

namespace orvane::CLITools {

struct RewriteRequest {
    std::string text;
    Mode mode;
    std::string providerID;
    std::string model;
    AppSettings settings;
    RunCount runs;
};

// The first mode whose name equals `name` exactly.
std::optional<Mode> modeNamed(const AppSettings& settings, const std::string& name);

// The run prepared from the arguments, or the warning line that ends it
// ("⚠️ --mode <name> is required"). The instruction file, when it can be
// read, replaces the mode's instruction whole.
std::variant<RewriteRequest, std::string> prepareRewrite(
    const std::string& text, const Arguments& arguments, const AppSettings& settings);

void runRewrite(ToolContext& context, const RewriteRequest& request);

// "accept(\"<cleaned answer>\")" or "reject(OrvaneCore.Guardrails.Rejection.<case>)".
std::string verdictText(const Guardrails::Verdict& verdict);
// The text in double quotation marks, with backslash, quotation mark, line
// feed, carriage return and tab escaped as in a C string literal.
std::string quotedLiteral(std::string_view text);

} // namespace orvane::CLITools
