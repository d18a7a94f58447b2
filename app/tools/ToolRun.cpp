/*
 * Dispatches one tool choice to its tool function after applying the choice's report and refresh
 * flags. Any exception from that setup or from the tool becomes a single cross-marked line.
 */
#include "app/tools/ToolRun.h"

#include "app/tools/EngineTools.h"
#include "app/tools/RewriteTool.h"
#include "app/tools/StreamTool.h"
#include "app/tools/TranscribeTool.h"
#include "engines/manager/ModelManager.h"

namespace orvane::CLITools {

void runTool(const ToolChoice& choice, const Arguments& arguments, ToolContext& context, ReportAccess& reports)
{
    try {
        // Turns on the reporter and marks reporting allowed in the shared access before any tool
        // runs.
        if (choice.reportOn) {
            reports.reporter.setEnabled(true);
            reports.allowed = true;
        }
        if (choice.refreshFirst)
            context.models.refreshStatuses(context.settings());
        switch (choice.tool) {
        case Tool::listEngines: return listEngines(context);
        case Tool::download: return downloadModel(context, choice.value);
        case Tool::sendTestReport: return sendTestReport(context, reports);
        case Tool::stream: return streamFile(context, std::filesystem::path(choice.value));
        case Tool::rewrite: {
            // The preparation yields either a warning string, printed as the run's only line, or a
            // request that is then run.
            auto prepared = prepareRewrite(choice.value, arguments, context.settings());
            if (auto* warning = std::get_if<std::string>(&prepared))
                return context.console.line(*warning);
            return runRewrite(context, std::get<RewriteRequest>(prepared));
        }
        case Tool::transcribe:
            return transcribeFile(context, prepareTranscription(choice.value, arguments, context.settings()));
        // The launcher handles these before it calls in; here they do nothing.
        case Tool::none:
        case Tool::help:
        case Tool::crash: return;
        }
    } catch (...) {
        context.console.line("❌ " + describeError(std::current_exception()));
    }
}

} // namespace orvane::CLITools
