/*
 * Runs one rewrite and turns every result into an Outcome instead of an exception. run checks the
 * mode, the transcript and the provider first. It then builds the prompts and token budget, calls
 * the provider through withTimeout, and passes the answer through Guardrails::check. A rejection
 * or any thrown error gives the transcript back unchanged with a TextIssue. An error that is not
 * an OrvaneError is reduced to "<domain>#<code>" text inside a badResponse error.
 */
#include "core/rewrite/RewriteRunner.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <system_error>
#include <typeinfo>

#include "core/rewrite/Guardrails.h"
#include "core/rewrite/RewritePrompts.h"
#include "core/common/TextServices.h"
#include "core/engine/WithTimeout.h"

namespace orvane::RewriteRunner {

namespace {

constexpr int minimumBudget = 256;
constexpr int maximumBudget = 4096;

std::string typeName(const std::type_info& type)
{
    int status = 0;
    // The demangled buffer is allocated with malloc, so it is freed with std::free. On failure,
    // status is non-zero and the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

// "<domain>#<code>" for an error that is not an OrvaneError: a system error's
// category and value, else the exception's type and 0.
std::string platformErrorText(std::exception_ptr error)
{
    try {
        // The exception is rethrown to inspect its type. system_error is caught before
        // std::exception because it derives from it.
        std::rethrow_exception(error);
    } catch (const std::system_error& e) {
        return std::string(e.code().category().name()) + "#" + std::to_string(e.code().value());
    } catch (const std::exception& e) {
        return typeName(typeid(e)) + "#0";
    } catch (...) {
        return "unknown#0";
    }
}

Outcome unchanged(const std::string& transcript, std::optional<TextIssue> issue)
{
    return Outcome{transcript, false, std::move(issue)};
}

} // namespace

int outputBudget(std::string_view transcript)
{
    const std::size_t characters = TextServices::graphemeCount(transcript);
    // Taking the minimum before doubling keeps the int cast in range for huge texts. For example,
    // 100 characters gives 200, raised to 256; 1000 gives 2000; 5000 gives 8192, lowered to 4096.
    const std::size_t doubled = std::min<std::size_t>(characters, maximumBudget) * 2;
    return std::clamp(static_cast<int>(doubled), minimumBudget, maximumBudget);
}

Outcome run(std::shared_ptr<const LLMProvider> provider, const std::string& model, const Mode& mode,
    const std::string& transcript, const std::vector<std::string>& terms, const std::optional<std::string>& appName,
    double timeoutSeconds, std::stop_token stop)
{
    // When no rewrite is due, no request is made and no issue is reported.
    if (!mode.usesLLM() || transcript.empty())
        return unchanged(transcript, std::nullopt);
    if (!provider)
        return unchanged(transcript, TextIssue::aiNotConfigured());

    try {
        std::string system = PromptBuilder::systemPrompt(mode, terms, appName);
        std::string user = PromptBuilder::userMessage(transcript);
        const int maxTokens = outputBudget(transcript);
        const LLMResult answer = withTimeout(
            timeoutSeconds,
            [provider, system = std::move(system), user = std::move(user), model, maxTokens](
                std::stop_token workStop) { return provider->complete(system, user, model, maxTokens, workStop); },
            stop);
        Guardrails::Verdict verdict = Guardrails::check(transcript, answer.text, answer.truncated);
        if (std::optional<std::string> accepted = verdict.text())
            return Outcome{std::move(*accepted), true, std::nullopt};
        // A Verdict without text always holds a Rejection, so the dereference is valid.
        return unchanged(transcript, TextIssue::aiRejected(*verdict.rejection()));
    } catch (const OrvaneError& error) {
        // Only a time-out gets its own case. Every other OrvaneError, cancellation included,
        // becomes aiFailed.
        if (error.kind() == OrvaneError::Case::timeout)
            return unchanged(transcript, TextIssue::aiTimedOut());
        return unchanged(transcript, TextIssue::aiFailed(error));
    } catch (...) {
        return unchanged(
            transcript, TextIssue::aiFailed(OrvaneError::badResponse(platformErrorText(std::current_exception()))));
    }
}

} // namespace orvane::RewriteRunner
