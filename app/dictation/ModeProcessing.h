#pragma once

// Applies a mode's text processing to recognised text: decides whether the
// mode's language-model step can run (its provider is configured) or must be
// skipped, builds the mode's text steps, runs them, writes each problem of the
// language-model step to the log and the error reports, and hands back the
// processed text with its issues. Used by the dictation road, re-processing of
// a history record, the file transcription, the run on the selection and the
// developer command line.
//
// `run` blocks while the steps run, so it is called off the UI thread; the
// callbacks, the log lines and the reports happen on the calling thread.
//
// A voice mode whose provider is not configured hands back the issue
// aiNotConfigured once per launch (a selection mode every time); the log keeps
// an INFO line for every run.

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "app/dictation/RoadReports.h"
#include "core/engine/LLMProvider.h"
#include "core/settings/AppSettings.h"
#include "core/settings/Mode.h"
#include "core/text/AIRewriteStep.h"
#include "core/text/StepPipeline.h"
#include "engines/services/LLMReadiness.h"

namespace orvane {

class LLMFactory;

namespace ModeProcessing {

// What the processing needs of its neighbours.
struct Services {
    std::function<LLMReadiness(std::string_view providerID)> readiness;
    std::function<std::shared_ptr<const LLMProvider>(std::string_view providerID)> provider;
    RoadReports reports = RoadReports::process();
    // How the language model rewrites (RewriteRunner::run in the application).
    AIRewriteStep::Rewrite rewrite = RewriteRunner::run;

    // Readiness and providers of the factory, which must outlive the services.
    static Services from(const LLMFactory& factory);
};

// Never throws. `willRunAI` is called just before the language-model step
// starts, and only when its provider is ready. A stop request ends the steps
// between two steps (and reaches a language-model call in flight); the
// caller tests it.
StepPipeline::Result run(const std::string& text, const Mode& mode, const std::optional<std::string>& appName,
    const AppSettings& settings, const Services& services, const std::function<void()>& willRunAI = {},
    std::stop_token stop = {});

// Whether the mode has already been handed aiNotConfigured in this launch.
bool toldNoAI(const Uuid& modeID);

} // namespace ModeProcessing
} // namespace orvane
