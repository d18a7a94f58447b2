/*
 * Backs the --rewrite tool. prepareRewrite resolves the mode, an optional instruction file, the
 * provider, the model and the run count into a RewriteRequest. runRewrite sends the text to that
 * provider once per run and prints each answer with the guardrails' verdict. quotedLiteral and
 * verdictText format that verdict.
 */
#include "app/tools/RewriteTool.h"

#include <fstream>
#include <sstream>

#include "core/rewrite/RewritePrompts.h"
#include "core/services/ModelChoice.h"

namespace orvane::CLITools {

std::optional<Mode> modeNamed(const AppSettings& settings, const std::string& name)
{
    // A linear scan, so the first match wins when names repeat.
    for (const Mode& mode : settings.modes.list) {
        if (mode.name == name)
            return mode;
    }
    return std::nullopt;
}

namespace {

std::optional<std::string> readWholeFile(const std::string& path)
{
    std::error_code error;
    // The error_code overload means a missing path yields nullopt instead of throwing.
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream content;
    content << file.rdbuf();
    // Checking bad() after the copy catches a read that failed partway through.
    if (file.bad())
        return std::nullopt;
    return content.str();
}

} // namespace

std::variant<RewriteRequest, std::string> prepareRewrite(
    const std::string& text, const Arguments& arguments, const AppSettings& settings)
{
    const auto name = valueAfter("--mode", arguments);
    std::optional<Mode> mode = name ? modeNamed(settings, *name) : std::nullopt;
    // A missing --mode value and an unknown mode name both give the same warning.
    if (!mode)
        return std::string("⚠️ --mode <name> is required");
    // An unreadable instruction file is ignored silently, and the mode's own instruction stays.
    if (auto path = valueAfter("--instruction-file", arguments)) {
        if (auto instruction = readWholeFile(*path))
            mode->instruction = *instruction;
    }
    // The mode's own provider and model take priority. Otherwise the model is the choice for
    // whichever provider was resolved.
    const std::string providerID = mode->llmProviderID ? *mode->llmProviderID : settings.ai.providerID;
    const std::string model = mode->llmModel ? *mode->llmModel : ModelChoice::aiModel(settings, providerID);
    return RewriteRequest{text, *mode, providerID, model, settings, runCount(valueAfter("--runs", arguments))};
}

std::string quotedLiteral(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        // Every other byte, including the bytes of non-ASCII UTF-8, is copied unchanged.
        default: out.push_back(c);
        }
    }
    return out + "\"";
}

std::string verdictText(const Guardrails::Verdict& verdict)
{
    if (auto text = verdict.text())
        return "accept(" + quotedLiteral(*text) + ")";
    // A verdict with no text is read as a rejection, and its case name is printed.
    return "reject(OrvaneCore.Guardrails.Rejection." + std::string(Guardrails::caseName(*verdict.rejection())) + ")";
}

void runRewrite(ToolContext& context, const RewriteRequest& request)
{
    auto provider = context.provider(request.providerID);
    if (!provider) {
        context.console.line("❌ no provider");
        return;
    }
    // The system prompt is built once for all runs, from the mode and the dictionary terms.
    const std::string system
        = PromptBuilder::systemPrompt(request.mode, request.settings.text.dictionary.terms(), std::nullopt);
    if (!request.runs.note.empty())
        context.console.line(request.runs.note);
    const auto effort = context.environment("ORVANE_EFFORT");
    context.console.line("model:   " + request.model + "  effort: " + (effort ? *effort : std::string("low")));
    context.console.line("input:   " + request.text);
    // With zero runs nothing is sent. An exception in one run prints an error line, and the next
    // run still goes ahead.
    for (int run = 0; run < request.runs.runs; ++run) {
        const std::string user = PromptBuilder::userMessage(request.text);
        try {
            // The token budget grows with the input: twice its characters, kept between 256 and
            // 4096.
            const LLMResult answer = provider->complete(system, user, request.model, maxTokens(request.text));
            const auto verdict = Guardrails::check(request.text, answer.text, answer.truncated);
            context.console.line("answer:  " + answer.text + "   [" + verdictText(verdict) + "]");
        } catch (...) {
            context.console.line("❌ " + describeError(std::current_exception()));
        }
    }
}

} // namespace orvane::CLITools
