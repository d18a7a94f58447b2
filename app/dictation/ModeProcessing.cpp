/*
 * Runs a mode's text steps over recognised text, and turns the language-model step's issues into
 * log lines and reports. run picks the provider id (the mode's own, else the settings'), asks for
 * its readiness once, fetches the provider only when it is ready, and builds the steps with a
 * factory that creates the rewrite step. After the pipeline runs, each issue that has a line is
 * logged. For voice modes, a process-wide set shared with toldNoAI keeps aiNotConfigured only on
 * the first run per launch.
 */
#include "app/dictation/ModeProcessing.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

#include "core/diagnostics/Log.h"
#include "core/rewrite/Guardrails.h"
#include "core/services/ModelChoice.h"
#include "engines/services/LLMFactory.h"

namespace orvane::ModeProcessing {

namespace {

// The voice modes told of their missing provider in this launch.
struct ToldNoAI {
    // run and toldNoAI both take this lock before touching modes.
    std::mutex mutex;
    std::set<Uuid> modes;
};

ToldNoAI& told()
{
    // A function-local static, built on first use and alive for the whole process, so the set
    // spans one launch.
    static ToldNoAI instance;
    return instance;
}

// The log line of an issue of the language-model step; none for a missing provider.
std::optional<std::string> issueLine(const TextIssue& issue, const std::string& providerID, double timeoutSeconds)
{
    switch (issue.kind()) {
    case TextIssue::Case::aiRejected:
        return "Ответ ИИ (" + providerID + ") отброшен проверкой: "
            + std::string(Guardrails::caseName(issue.rejection().value_or(Guardrails::Rejection::empty)));
    case TextIssue::Case::aiFailed:
        return "ИИ-шаг (" + providerID
            + ") не удался: " + (issue.error() ? Log::describe(*issue.error()) : std::string("OrvaneError"));
    case TextIssue::Case::aiTimedOut: {
        // Whole seconds, truncated: 7.9 prints 7, and an infinite or NaN timeout prints 0.
        const double whole = std::isfinite(timeoutSeconds) ? std::trunc(timeoutSeconds) : 0;
        return "ИИ-шаг (" + providerID + ") не ответил за " + std::to_string(static_cast<long long>(whole)) + " с";
    }
    case TextIssue::Case::aiNotConfigured: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

Services Services::from(const LLMFactory& factory)
{
    Services services;
    services.readiness = [&factory](std::string_view id) { return factory.readiness(id); };
    services.provider = [&factory](std::string_view id) { return factory.provider(id); };
    return services;
}

StepPipeline::Result run(const std::string& text, const Mode& mode, const std::optional<std::string>& appName,
    const AppSettings& settings, const Services& services, const std::function<void()>& willRunAI, std::stop_token stop)
{
    // Preparation.
    const std::string providerID = mode.llmProviderID ? *mode.llmProviderID : settings.ai.providerID;
    // A missing readiness callback counts as not ready, so the provider is never fetched and
    // willRunAI never fires.
    const bool ready = services.readiness && services.readiness(providerID).ok;
    if (mode.usesLLM() && !ready)
        Log::info("ИИ-провайдер " + providerID + " не настроен — шаг ИИ в режиме «" + mode.name + "» пропущен");
    std::shared_ptr<const LLMProvider> provider;
    // The provider stays null when the provider is not ready or no provider callback is set; the
    // steps are built either way.
    if (ready && services.provider)
        provider = services.provider(providerID);
    const std::string model = mode.llmModel ? *mode.llmModel : ModelChoice::aiModel(settings, providerID);
    const TextContext context{mode, settings.text.dictionary, settings.recognition.language.fillerCodes(), appName};
    const double timeout = settings.ai.timeoutSeconds;
    // Each language-model step the recipe asks for gets an AIRewriteStep built from the provider,
    // the model, the timeout and the services' rewrite function.
    const StepPipeline::Steps steps = StepPipeline::steps(mode.recipe(), [&]() -> std::unique_ptr<TextStep> {
        return std::make_unique<AIRewriteStep>(provider, model, timeout, services.rewrite);
    });

    // Run.
    StepPipeline::Result result = StepPipeline::run(
        steps, text, context,
        [&](Mode::Step kind) {
            // Fires only before the language-model step and only with a ready provider; other
            // steps pass through silently.
            if (kind == Mode::Step::ai && ready && willRunAI)
                willRunAI();
        },
        stop);

    // Issues to the log and the reports.
    for (const TextIssue& issue : result.issues) {
        // aiNotConfigured yields no line, so it is neither logged nor reported here; the INFO line
        // above already covered it.
        const std::optional<std::string> line = issueLine(issue, providerID, timeout);
        if (!line)
            continue;
        Log::warn(*line);
        // A request the user called off is no fault to report.
        if (!issue.isCancellation() && services.reports.report)
            services.reports.report(*line, Reporter::Level::warning, "ai-step", ReportPolicy::oncePerLaunch);
    }

    // A voice mode hears of its missing provider once per launch.
    const auto notConfigured = [](const TextIssue& issue) { return issue.kind() == TextIssue::Case::aiNotConfigured; };
    // Selection modes skip this branch, so they keep the issue on every run.
    if (std::any_of(result.issues.begin(), result.issues.end(), notConfigured)
        && mode.inputKind() != Mode::Input::selection) {
        ToldNoAI& state = told();
        std::lock_guard lock(state.mutex);
        // insert returns false when the mode is already in the set; the issue is then stripped
        // from this result, so only the first run in the launch carries it.
        if (!state.modes.insert(mode.id).second)
            std::erase_if(result.issues, notConfigured);
    }
    return result;
}

bool toldNoAI(const Uuid& modeID)
{
    ToldNoAI& state = told();
    std::lock_guard lock(state.mutex);
    // True once a voice-mode run has recorded this mode in the set.
    return state.modes.contains(modeID);
}

} // namespace orvane::ModeProcessing
